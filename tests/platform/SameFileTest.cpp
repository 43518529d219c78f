// Whether two paths name one file, by every spelling a user can give an output by mistake, and
// the save dialogs that refuse the files in use.
#include "platform/SameFile.h"
#include "platform/GuardedSaves.h"

#include "support/FakeMessageService.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cctype>
#include <fstream>
#include <functional>
#include <ostream>

using kestrin::platform::FileInUse;
using kestrin::platform::FileInUseRefusal;
using kestrin::platform::FindFileInUse;
using kestrin::platform::GuardedSaves;
using kestrin::platform::SameFile;
namespace fs = std::filesystem;

namespace {

// In `folder`: "chip.bin" (written or not, as the case says) in "bench/", and whatever the
// case makes; `spell` returns the other path, which is compared with bench/chip.bin.
struct AliasCase {
    // Turned into the gtest name further down, so two names must still differ once their
    // punctuation has become underscores.
    const char* name;
    // When false there is no file on disk to compare, so the answer has to come from resolving the
    // two paths.
    bool imageExists;
    // Called after bench/ and, where wanted, the image exist, because hard links and copies need
    // their source.
    std::function<fs::path(const fs::path& folder)> spell;
    bool same;
};

void PrintTo(const AliasCase& c, std::ostream* os) {
    *os << c.name;
}

// A new folder for each case keeps the links of one case from colliding with those of another.
class SameFileAlias : public ::testing::TestWithParam<AliasCase> {
  protected:
    fs::path Folder() const { return dir.path().toStdString(); }
    QTemporaryDir dir;
};

TEST_P(SameFileAlias, TellsOneFileFromAnother) {
    const AliasCase& c = GetParam();
    const fs::path folder = Folder();
    fs::create_directories(folder / "bench");
    const fs::path image = folder / "bench" / "chip.bin";
    if (c.imageExists) std::ofstream(image) << "chip";
    const fs::path other = c.spell(folder);
    // Asked in both orders, because only one of the two paths may run through a link or name a
    // missing file.
    EXPECT_EQ(SameFile(other, image), c.same) << other;
    EXPECT_EQ(SameFile(image, other), c.same) << "the other way round: " << other;
}

const AliasCase kAliasCases[] = {
    {"the same path", true, [](const fs::path& f) { return f / "bench" / "chip.bin"; }, true},
    {"a symbolic link to it", true,
     [](const fs::path& f) {
         fs::create_symlink(f / "bench" / "chip.bin", f / "link.bin");
         return f / "link.bin";
     },
     true},
    {"a relative link to it", true,
     [](const fs::path& f) {
         // A relative target counts from the folder that holds the link, so this leads to
         // bench/chip.bin under the case's folder, not under the working directory.
         fs::create_symlink("bench/chip.bin", f / "link.bin");
         return f / "link.bin";
     },
     true},
    {"a hard link to it", true,
     [](const fs::path& f) {
         // A hard link has no target to follow: both names are equal entries for one file, so
         // comparing resolved paths would miss it.
         fs::create_hard_link(f / "bench" / "chip.bin", f / "hard.bin");
         return f / "hard.bin";
     },
     true},
    {"a path through . and ..", true,
     [](const fs::path& f) {
         // The folder must exist, since the kernel can only step through "other/.." if "other" is
         // there.
         fs::create_directories(f / "other");
         return f / "other" / ".." / "." / "bench" / "chip.bin";
     },
     true},
    {"a chip not written yet, named through a linked folder", false,
     [](const fs::path& f) {
         // The file is missing but its folder is not, so resolving the folder part is enough to
         // see that the paths meet.
         fs::create_directory_symlink(f / "bench", f / "linked");
         return f / "linked" / "chip.bin";
     },
     true},
    {"a chip not written yet, named through a dangling link", false,
     [](const fs::path& f) {
         // The link exists while its target does not. Writing through it would create
         // bench/chip.bin, so it already counts as that file.
         fs::create_symlink("bench/chip.bin", f / "dangling.bin");
         return f / "dangling.bin";
     },
     true},
    {"a chip not written yet, through a relative link that climbs with ..", false,
     [](const fs::path& f) {
         fs::create_directories(f / "deep" / "er");
         // Counted from deep/er, where the link lies, two steps up reach the case's folder and
         // then its bench.
         fs::create_directory_symlink("../../bench", f / "deep" / "er" / "up");
         return f / "deep" / "er" / "up" / "chip.bin";
     },
     true},
    {"a copy of it", true,
     [](const fs::path& f) {
         // Equal content does not make one file: writing to the copy leaves the image alone.
         fs::copy_file(f / "bench" / "chip.bin", f / "copy.bin");
         return f / "copy.bin";
     },
     false},
    {"the same name in another folder", true,
     [](const fs::path& f) {
         fs::create_directories(f / "other");
         std::ofstream(f / "other" / "chip.bin") << "chip";
         return f / "other" / "chip.bin";
     },
     false},
    {"a file not made yet beside a chip not written yet", false,
     [](const fs::path& f) { return f / "bench" / "chip2.bin"; }, false},
    // ".." after a link steps back from where the link led, as the kernel walks the path:
    // linked/../bench is <folder>/bench/../bench only by its spelling.
    {"a link followed by .. leads elsewhere", false,
     [](const fs::path& f) {
         fs::create_directories(f / "far" / "away");
         fs::create_directory_symlink(f / "far" / "away", f / "linked");
         // The link leads to far/away and ".." steps back to far, so this names
         // far/bench/chip.bin. Dropping "linked/.." as text would wrongly give bench/chip.bin.
         return f / "linked" / ".." / "bench" / "chip.bin";
     },
     false},
};

INSTANTIATE_TEST_SUITE_P(Spellings, SameFileAlias, ::testing::ValuesIn(kAliasCases),
                         [](const auto& info) {
                             // gtest accepts only letters, digits and underscores in a name, so "a
                             // copy of it" becomes "a_copy_of_it".
                             std::string name;
                             // The cast below matters because isalnum is undefined for a negative
                             // char.
                             for (const char* p = info.param.name; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

TEST(SameFile, AnEmptyPathNamesNoFile) {
    EXPECT_FALSE(SameFile("", ""));
    // An empty path must not be taken for the working directory, which "." names.
    EXPECT_FALSE(SameFile("", "."));
}

TEST(FileInUseRefusal, NamesBothFilesWhenTheyAreSpeltApart) {
    const FileInUse image{"/state/bench/24c02-a0.bin", "the image of the 24C02 at A0 on the bench"};
    // Where the user typed the same path, repeating it in brackets would tell nothing new.
    EXPECT_EQ(FileInUseRefusal("/state/bench/24c02-a0.bin", image),
              "/state/bench/24c02-a0.bin is the image of the 24C02 at A0 on the bench; choose "
              "another file");
    // The third argument goes in front of the path, so the user sees which option to change.
    EXPECT_EQ(FileInUseRefusal("link.vcd", image, "--trace"),
              "--trace link.vcd is the image of the 24C02 at A0 on the bench "
              "(/state/bench/24c02-a0.bin); choose another file");
    // A bench file's image is relative to where the program started: shown whole when it
    // is needed at all.
    const FileInUse relative{"bench/a0.bin", "the image"};
    const std::string whole = (fs::current_path() / "bench" / "a0.bin").string();
    // An absolute and a relative spelling of one place count as the same, so no path follows in
    // brackets; "./" in front makes no difference either.
    EXPECT_EQ(FileInUseRefusal(whole, relative), whole + " is the image; choose another file");
    EXPECT_EQ(FileInUseRefusal("./bench/a0.bin", relative),
              "./bench/a0.bin is the image; choose another file");
    EXPECT_EQ(FileInUseRefusal("link.bin", relative),
              "link.bin is the image (" + whole + "); choose another file");
}

TEST(FindFileInUse, GivesTheFirstFileTheTargetNames) {
    QTemporaryDir dir;
    const fs::path folder = dir.path().toStdString();
    const std::vector<FileInUse> inUse{{folder / "bench.ini", "the bench file"},
                                       {folder / "a0.bin", "the image"}};
    // The result points into the caller's own list, so it is valid only as long as that list is
    // alive and unchanged.
    EXPECT_EQ(FindFileInUse(folder / "a0.bin", inUse), &inUse[1]);
    EXPECT_EQ(FindFileInUse(folder / "." / "bench.ini", inUse), &inUse[0]);
    // A file beside those in use matches none of them, which comes back as null.
    EXPECT_EQ(FindFileInUse(folder / "out.bin", inUse), nullptr);
}

// Every window's Save goes through this: a file in use comes back as a cancel, with a box.
TEST(GuardedSaves, RefusesAFileInUseAndPassesAnyOther) {
    QTemporaryDir dir;
    const fs::path folder = dir.path().toStdString();
    std::ofstream(folder / "a0.bin") << "chip";
    fs::create_symlink(folder / "a0.bin", folder / "link.bin");
    kestrin::testing::FakeMessageService shown;
    // The guard wraps the fake service and asks it for each answer, so the answers may be set
    // after this line, but the service has to outlive the guard.
    GuardedSaves guarded(shown, {{folder / "a0.bin", "the image of the 24C02 at A0 on the bench"}});

    // One answer for each dialog in turn: first a link to the image, then a free name.
    shown.fileAnswers = {(folder / "link.bin").string(), (folder / "out.bin").string()};
    EXPECT_EQ(guarded.GetSaveFileName({}), std::nullopt);
    ASSERT_EQ(shown.messages.size(), 1u);
    // The box names the link as it was chosen and adds the real image in brackets, since the link
    // alone would not show the clash.
    EXPECT_EQ(shown.messages[0].text, (folder / "link.bin").string() +
                                          " is the image of the 24C02 at A0 on the bench (" +
                                          (folder / "a0.bin").string() + "); choose another file");
    EXPECT_EQ(shown.messages[0].caption, "Error");
    EXPECT_EQ(guarded.GetSaveFileName({}), (folder / "out.bin").string());
    // Still one message: the free name passed without a box.
    EXPECT_EQ(shown.messages.size(), 1u);

    // Reading a file in use harms nothing: an open dialog's answer passes as it is.
    shown.fileAnswers = {(folder / "link.bin").string()};
    EXPECT_EQ(guarded.GetOpenFileName({}), (folder / "link.bin").string());
}

} // namespace
