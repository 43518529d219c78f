/*
 * Checks that replacing a file either succeeds completely or leaves the old one as it was, using a
 * temporary folder for each test. WriteFileAtomically does it in one call and gives back a reason
 * on failure, while AtomicFile takes pieces until Commit() and throws AtomicFileError. Most checks
 * read back the content, the mode and the names in the folder, where a forgotten temporary file
 * shows up as an extra name. Tests that change the user, a limit or the disk do so in a child
 * process through InChild, which reports back a text or that the test must be skipped.
 */
#include "platform/AtomicFile.h"

#include "support/FileFaults.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <csignal>
#include <cstring>
#include <functional>
#include <ostream>
#include <thread>

using kestrin::platform::AtomicFile;
using kestrin::platform::AtomicFileError;
using kestrin::platform::kReadOnlyReason;
using kestrin::platform::WriteFileAtomically;
using kestrin::testing::InChild;
using kestrin::testing::NamesIn;
using kestrin::testing::ReadBytes;
using kestrin::testing::WriteBytes;
namespace fs = std::filesystem;

namespace {

// Follows symbolic links and gives 0 when the path cannot be examined, so a missing path compares
// equal before and after. The mask drops the file type and keeps the permission, set-id and sticky
// bits.
mode_t ModeOf(const fs::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return 0;
    return info.st_mode & 07777;
}

class AtomicFileTest : public ::testing::Test {
  protected:
    fs::path Folder() const { return dir.path().toStdString(); }
    fs::path Path() const { return Folder() / "image.bin"; }
    QTemporaryDir dir;
};

// A replacement that cannot be made: the reason, and the old file exactly as it was.
struct RefusedCase {
    const char* name;
    std::function<fs::path(const fs::path& folder)> prepare; // returns the path written to
    std::string reason;
};

void PrintTo(const RefusedCase& c, std::ostream* os) {
    *os << c.name;
}

// Combines the temporary folder with the table below; each case prepares its own obstacle in a
// fresh folder.
class RefusedReplacement : public AtomicFileTest,
                           public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedReplacement, LeavesTheOldFileAndNoTemporaryFile) {
    const fs::path path = GetParam().prepare(Folder());
    // Taken after prepare(), so the names include whatever the case itself created and differ
    // later only if the writer left or removed something.
    const auto namesBefore = NamesIn(Folder());
    // False for the folder and for the missing path, which have no content to compare; for those
    // the reason and the names are the whole check.
    const bool existed = fs::is_regular_file(path);
    const std::string before = existed ? ReadBytes(path) : "";
    const mode_t modeBefore = ModeOf(path);

    // The result is an optional text. An empty one, meaning the write succeeded, is unequal to any
    // reason and fails the case.
    EXPECT_EQ(WriteFileAtomically(path, std::string(64, 'N')), GetParam().reason);

    EXPECT_EQ(NamesIn(Folder()), namesBefore);
    if (existed) {
        EXPECT_EQ(ReadBytes(path), before);
        EXPECT_EQ(ModeOf(path), modeBefore);
    }
}

INSTANTIATE_TEST_SUITE_P(
    AtomicFile, RefusedReplacement,
    ::testing::Values(
        // As root the rename would pass every access check; the mode bits still say no.
        RefusedCase{"ReadOnlyFile",
                    [](const fs::path& folder) {
                        WriteBytes(folder / "ro.iic", "s A0 p\r\n");
                        ::chmod((folder / "ro.iic").c_str(), 0444);
                        return folder / "ro.iic";
                    },
                    kReadOnlyReason},
        RefusedCase{"NotWritableForItsOwner",
                    [](const fs::path& folder) {
                        // Mode 0066 lets the group and others write but not the owner, so a check
                        // for just any write bit would wrongly accept this file.
                        WriteBytes(folder / "g.bin", "old");
                        ::chmod((folder / "g.bin").c_str(), 0066);
                        return folder / "g.bin";
                    },
                    kReadOnlyReason},
        RefusedCase{"AFolder",
                    [](const fs::path& folder) {
                        fs::create_directory(folder / "sub");
                        return folder / "sub";
                    },
                    std::strerror(EISDIR)},
        RefusedCase{"AMissingFolder",
                    [](const fs::path& folder) { return folder / "none" / "x.bin"; },
                    std::strerror(ENOENT)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AtomicFileTest, ANewFileGetsTheContentAndTheUsualModeForNewFiles) {
    // New files normally start from 0666, and a mask of 027 leaves 0640. The mask belongs to the
    // whole process, so it is put back before an assertion can leave the test.
    const mode_t saved = ::umask(027);
    const auto failure = WriteFileAtomically(Path(), "abc");
    ::umask(saved);
    ASSERT_FALSE(failure) << *failure;
    EXPECT_EQ(ReadBytes(Path()), "abc");
    EXPECT_EQ(ModeOf(Path()), 0640u);
    EXPECT_EQ(NamesIn(Folder()), std::set<std::string>{"image.bin"});
}

// The temporary file's name must fit where the target's own name just fits.
TEST_F(AtomicFileTest, AFileWithTheLongestNameTheFolderTakesIsWritten) {
    // NAME_MAX - 4 letters plus ".bin" make exactly NAME_MAX bytes, 255 on Linux. Adding anything
    // to the full name for a temporary file would make it too long to create.
    const fs::path path = Folder() / (std::string(NAME_MAX - 4, 'n') + ".bin");
    WriteBytes(path, "old");
    ASSERT_EQ(ReadBytes(path), "old") << "the file system takes names of NAME_MAX bytes";
    const auto failure = WriteFileAtomically(path, "new");
    EXPECT_FALSE(failure) << *failure;
    EXPECT_EQ(ReadBytes(path), "new");
    EXPECT_EQ(NamesIn(Folder()), std::set<std::string>{path.filename().string()});
}

TEST_F(AtomicFileTest, AReplacedFileKeepsItsMode) {
    // The modes differ from one another, so no single default for new files could satisfy all
    // three. Each lets the owner write, as the replacement would be refused otherwise.
    for (const mode_t mode : {0600u, 0755u, 0664u}) {
        WriteBytes(Path(), "old");
        ASSERT_EQ(::chmod(Path().c_str(), mode), 0);
        ASSERT_FALSE(WriteFileAtomically(Path(), "new"));
        EXPECT_EQ(ReadBytes(Path()), "new");
        EXPECT_EQ(ModeOf(Path()), mode) << std::oct << mode;
    }
}

TEST_F(AtomicFileTest, AReplacedFileKeepsItsOwnerWhereTheWriterMaySetIt) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
    WriteBytes(Path(), "old");
    // The ids are plain numbers and need no accounts on the machine.
    ASSERT_EQ(::chown(Path().c_str(), 4321, 4322), 0);
    ASSERT_FALSE(WriteFileAtomically(Path(), "new"));
    struct stat info {};
    ASSERT_EQ(::stat(Path().c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 4321u);
    EXPECT_EQ(info.st_gid, 4322u);
}

// Another member of the file's group replaces it: the owner cannot be kept without root, but
// the group can, so the owner and the rest of the group may still write the file afterwards.
TEST_F(AtomicFileTest, AFileOfAnotherUserKeepsItsGroupWhenAMemberReplacesIt) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root may make a file of another user";
    constexpr uid_t kOwner = 4321, kWriter = 4324;
    constexpr gid_t kGroup = 4322, kWritersOwnGroup = 4325;
    // The temporary folder is open only to its owner at first, but the other user has to create
    // and rename files in it.
    ASSERT_EQ(::chmod(Folder().c_str(), 0777), 0);
    WriteBytes(Path(), "old");
    ASSERT_EQ(::chown(Path().c_str(), kOwner, kGroup), 0);
    ASSERT_EQ(::chmod(Path().c_str(), 0664), 0);
    const auto report = InChild(
        [] {
            // The user is changed last, because giving up root also gives up the right to change
            // groups. The file's group stays only as a supplementary one, so a new file would get
            // 4325 unless the writer sets the group to 4322.
            const gid_t groups[] = {kGroup};
            const bool became = ::setgroups(1, groups) == 0 && ::setgid(kWritersOwnGroup) == 0 &&
                                ::setuid(kWriter) == 0;
            return became ? "" : "cannot become another user";
        },
        [&] { return WriteFileAtomically(Path(), "new").value_or("written"); });
    if (report.skipped) GTEST_SKIP() << report.text;
    EXPECT_EQ(report.text, "written");
    struct stat info {};
    ASSERT_EQ(::stat(Path().c_str(), &info), 0);
    EXPECT_EQ(info.st_gid, kGroup);
    EXPECT_EQ(info.st_mode & 07777, 0664u);
    EXPECT_EQ(ReadBytes(Path()), "new");
}

TEST_F(AtomicFileTest, ASymbolicLinkIsFollowedAndStays) {
    fs::create_directory(Folder() / "real");
    WriteBytes(Folder() / "real" / "a.bin", "old");
    // The target is relative to the link's own folder, so it names real/a.bin under the temporary
    // folder.
    fs::create_symlink("real/a.bin", Path());
    ASSERT_FALSE(WriteFileAtomically(Path(), "new"));
    // A rename onto the link's path would put a regular file in its place and leave real/a.bin
    // with the old content.
    EXPECT_TRUE(fs::is_symlink(Path()));
    EXPECT_EQ(ReadBytes(Folder() / "real" / "a.bin"), "new");
    EXPECT_EQ(NamesIn(Folder() / "real"), std::set<std::string>{"a.bin"});
}

TEST_F(AtomicFileTest, APipeIsWrittenInPlaceAndStaysAPipe) {
    const fs::path fifo = Folder() / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string received;
    // Opening a pipe for writing waits until someone opens it for reading, so the reader needs its
    // own thread. It finishes when the writer closes its end.
    std::thread reader([&] { received = ReadBytes(fifo); });
    const auto failure = WriteFileAtomically(fifo, "through the pipe");
    // Joined before the assertion, since destroying a thread that was not joined ends the program.
    // It also makes `received` complete before it is compared.
    reader.join();
    ASSERT_FALSE(failure) << *failure;
    EXPECT_EQ(received, "through the pipe");
    EXPECT_TRUE(fs::is_fifo(fifo));
}

TEST_F(AtomicFileTest, PiecesAppearOnlyOnCommitAndADroppedReplacementLeavesNothing) {
    WriteBytes(Path(), "old");
    {
        AtomicFile file(Path());
        file.Write("ne");
        file.Write("w");
        // Both pieces are written but not committed, and a reader of the path still gets the whole
        // old content.
        EXPECT_EQ(ReadBytes(Path()), "old");
        file.Commit();
    }
    EXPECT_EQ(ReadBytes(Path()), "new");
    {
        // This one goes out of scope without Commit(), so its destructor has to drop the temporary
        // file.
        AtomicFile file(Path());
        file.Write("lost");
    }
    {
        AtomicFile file(Path());
        file.Write("lost too");
        file.Discard();
        // After Discard() there is nothing left to put in place, and Commit() reports that instead
        // of replacing the file.
        EXPECT_THROW(file.Commit(), AtomicFileError);
    }
    EXPECT_EQ(ReadBytes(Path()), "new");
    EXPECT_EQ(NamesIn(Folder()), std::set<std::string>{"image.bin"});
}

/// A writer killed between creating its temporary file and the rename (SIGKILL, a power cut);
/// returns its pid, which is gone once this returns.
pid_t KilledWriter(const fs::path& target) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        try {
            // SIGKILL ends the child before this object's destructor can run, so its temporary
            // file stays. If the writer throws instead, the child leaves through _exit, without
            // running the test program's own cleanup.
            AtomicFile file(target);
            file.Write("half");
            ::kill(::getpid(), SIGKILL);
        } catch (...) {
        }
        ::_exit(1);
    }
    // Waiting also reaps the child. Until then its pid would still exist as a zombie and could
    // pass for a running writer.
    int status = 0;
    ::waitpid(pid, &status, 0);
    return pid;
}

TEST_F(AtomicFileTest, TheNextWriterRemovesWhatAKilledWriterLeftOfTheSameTarget) {
    WriteBytes(Path(), "old");
    const pid_t killed = KilledWriter(Path());
    const auto left = NamesIn(Folder());
    ASSERT_EQ(left.size(), 2u) << "the killed writer left its temporary file";
    const std::string litter = *std::find_if(left.begin(), left.end(),
                                             [](const std::string& n) { return n != "image.bin"; });
    // Finding the prefix at position 0 means the name starts with it: a dot, the target's name,
    // the marker and the writer's pid.
    ASSERT_EQ(litter.rfind(".image.bin.kestrin-" + std::to_string(killed) + "-", 0), 0u) << litter;

    // Names that are no temporary file of image.bin, or whose writer still runs, stay.
    const std::string gone = std::to_string(killed);
    // The parent process lives on during the test, so its pid stands for a writer still at work.
    const std::string alive = std::to_string(::getppid());
    const std::set<std::string> others{
        ".other.bin.kestrin-" + gone + "-0-1",     // another target's
        ".image.bin.kestrin-" + alive + "-0-1",    // a writer that still runs
        ".image.bin.kestrin-" + gone + "-0-x",     // not this naming
        ".image.bin.bak.kestrin-" + gone + "-0-1", // image.bin.bak's
        "image.bin.kestrin-" + gone + "-0-1",      // not hidden: nobody's temporary file
    };
    for (const auto& name : others)
        WriteBytes(Folder() / name, "keep");

    ASSERT_EQ(WriteFileAtomically(Path(), "new"), std::nullopt);
    EXPECT_EQ(ReadBytes(Path()), "new");
    std::set<std::string> expected = others;
    expected.insert("image.bin");
    // All five other names and the target remain, and the killed writer's file is the only one
    // gone.
    EXPECT_EQ(NamesIn(Folder()), expected);
}

TEST_F(AtomicFileTest, ATargetWithTheLongestNameHasItsLitterRemovedToo) {
    // With the name already at NAME_MAX bytes, the temporary name cannot contain all of it, and
    // the cleanup must still recognise the file as belonging to this target.
    const fs::path path = Folder() / std::string(NAME_MAX, 'n');
    WriteBytes(path, "old");
    KilledWriter(path);
    ASSERT_EQ(NamesIn(Folder()).size(), 2u);
    ASSERT_EQ(WriteFileAtomically(path, "new"), std::nullopt);
    EXPECT_EQ(NamesIn(Folder()), std::set<std::string>{path.filename().string()});
}

// A file-size limit in a child whose SIGXFSZ is at its default, which would end the process
// at the first write past the limit unless the writer turns that into a reported failure.
TEST_F(AtomicFileTest, AFileSizeLimitFailsTheWriteAndKeepsTheOldFile) {
    const std::string old(32 * 1024, 'o');
    WriteBytes(Path(), old);
    const auto report = InChild(
        [] {
            std::signal(SIGXFSZ, SIG_DFL);
            rlimit limit{};
            getrlimit(RLIMIT_FSIZE, &limit);
            // Only the soft limit is lowered, and only in the child, so the old file of 32 KiB
            // could be written before without hindrance.
            limit.rlim_cur = 1024;
            return setrlimit(RLIMIT_FSIZE, &limit) == 0 ? "" : "cannot set a file-size limit";
        },
        [&] {
            AtomicFile file(Path()); // a piece at a time, as a long trace is written
            try {
                // The pieces add up to 64 KiB against a limit of 1 KiB. The failure may surface in
                // a Write() or in Commit(), and the handler covers both.
                for (int i = 0; i < 64; ++i)
                    file.Write(std::string(1024, 'n'));
                file.Commit();
            } catch (const AtomicFileError& e) {
                return std::string(e.what());
            }
            return std::string("written");
        });
    if (report.skipped) GTEST_SKIP() << report.text;
    EXPECT_EQ(report.text, std::strerror(EFBIG));
    EXPECT_EQ(ReadBytes(Path()), old);
    EXPECT_EQ(NamesIn(Folder()), std::set<std::string>{"image.bin"});
}

TEST_F(AtomicFileTest, AFullDiskFailsTheWriteAndKeepsTheOldFile) {
    const fs::path disk = Folder() / "disk";
    fs::create_directory(disk);
    // The old 16 KiB must stay while the new 64 KiB are written, 80 KiB together on a disk of 64
    // KiB, so space runs out before the replacement is complete.
    const std::string old(16 * 1024, 'o');
    const auto report =
        InChild(kestrin::testing::SmallTmpfsAt(disk, 64 * 1024), [&]() -> std::string {
            WriteBytes(disk / "a.bin", old);
            const auto failure = WriteFileAtomically(disk / "a.bin", std::string(64 * 1024, 'n'));
            std::string names;
            for (const auto& name : NamesIn(disk))
                names += name + " ";
            // The child can return only a text, so the reason, the names on the disk and the state
            // of the old file are joined with bars and compared in one go.
            return failure.value_or("written") + "|" + names + "|" +
                   (ReadBytes(disk / "a.bin") == old ? "old kept" : "old lost");
        });
    if (report.skipped) GTEST_SKIP() << report.text;
    EXPECT_EQ(report.text, std::string(std::strerror(ENOSPC)) + "|a.bin |old kept");
}

} // namespace
