/*
 * Tests the settings file through real files in a temporary folder: a test puts down raw bytes,
 * works through one or more objects on that path, then compares the exact bytes left behind. Reads
 * must leave the disk alone, while a write saves at once and turns line ends into CRLF. That makes
 * LF endings after a failed write the sign that the file was not touched. The later tests cover
 * files that cannot be written, where objects that asked for it share one set of settings in
 * memory.
 */
#include "platform/IniFile.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <sys/stat.h>

#include <fstream>
#include <sstream>

using kestrin::platform::IniFile;
using kestrin::platform::SettingsFileError;

namespace {

// Each test gets a fresh folder, deleted with the fixture, and the file does not exist until Put
// or a write makes it.
class IniFileTest : public ::testing::Test {
  protected:
    std::filesystem::path Path() const {
        return std::filesystem::path(dir.path().toStdString()) / "k.ini";
    }
    // The temporary stream closes at the end of the statement, so the bytes are on disk before an
    // IniFile looks. Binary mode keeps the line ends as given.
    void Put(const std::string& text) const { std::ofstream(Path(), std::ios::binary) << text; }
    std::string Get() const {
        std::ifstream in(Path(), std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    QTemporaryDir dir;
};

TEST_F(IniFileTest, MissingFileReadsDefaultsAndFirstWriteCreatesIt) {
    IniFile ini(Path());
    EXPECT_EQ(ini.ReadString("Settings", "Port", "LPT1"), "LPT1");
    EXPECT_EQ(ini.ReadInteger("Settings", "BeepCount", 7), 7);
    // Reading defaults must not create the file; only the write below does.
    EXPECT_FALSE(std::filesystem::exists(Path()));
    ini.WriteString("Settings", "Port", "378");
    EXPECT_EQ(Get(), "[Settings]\r\nPort=378\r\n");
}

TEST_F(IniFileTest, WritesKeepOtherLinesAndCommentsAndMatchNamesWithoutCase) {
    Put("; my comment\n[settings]\nport=LPT2\n; inner\nBrake=Auto:\n\n[Other]\nA=1\n");
    IniFile ini(Path());
    EXPECT_EQ(ini.ReadString("SETTINGS", "PORT", ""), "LPT2");
    // The key line takes the caller's spelling, so port=LPT2 becomes Port=LPT1, but the header
    // stays [settings].
    ini.WriteString("Settings", "Port", "LPT1");
    // A new key goes after the last filled line of its section, ahead of the blank line that parts
    // it from [Other]. A new section goes to the end with a blank line before it.
    ini.WriteInteger("Settings", "SendAll", 1);
    ini.WriteString("New", "Key", "v");
    EXPECT_EQ(Get(), "; my comment\r\n[settings]\r\nPort=LPT1\r\n; inner\r\nBrake=Auto:\r\n"
                     "SendAll=1\r\n\r\n[Other]\r\nA=1\r\n\r\n[New]\r\nKey=v\r\n");
}

TEST_F(IniFileTest, IntegersAndBooleansFollowTheValueConventions) {
    Put("[S]\nA= 12\nB=0x1f\nC=$10\nD=yes\nE=2\nF=0x1\nG=0\n");
    IniFile ini(Path());
    EXPECT_EQ(ini.ReadInteger("S", "A", -1), 12);
    EXPECT_EQ(ini.ReadInteger("S", "B", -1), 31);
    EXPECT_EQ(ini.ReadInteger("S", "C", -1), 16);
    // Text that is no number gives the caller's default, not 0.
    EXPECT_EQ(ini.ReadInteger("S", "D", -1), -1);
    // Any number other than 0 counts as true, not just 1.
    EXPECT_TRUE(ini.ReadBool("S", "E", false));
    EXPECT_TRUE(ini.ReadBool("S", "F", false));
    EXPECT_FALSE(ini.ReadBool("S", "G", true));
    EXPECT_FALSE(ini.ReadBool("S", "D", false));
}

TEST_F(IniFileTest, AByteOrderMarkBeforeTheFirstSectionIsSkipped) {
    Put("\xEF\xBB\xBF[Settings]\r\nPort=378\r\n");
    IniFile ini(Path());
    EXPECT_EQ(ini.ReadString("Settings", "Port", "LPT1"), "378");
    ini.WriteString("Settings", "Brake", "500");
    // The rewritten file starts at the bracket: the mark is dropped, not carried over.
    EXPECT_EQ(Get(), "[Settings]\r\nPort=378\r\nBrake=500\r\n");
}

TEST_F(IniFileTest, EraseSectionRemovesOnlyThatSection) {
    Put("[A]\nx=1\n[B]\ny=2\n[C]\nz=3\n");
    IniFile ini(Path());
    ini.EraseSection("b");
    EXPECT_FALSE(ini.SectionExists("B"));
    EXPECT_EQ(Get(), "[A]\r\nx=1\r\n[C]\r\nz=3\r\n");
}

TEST_F(IniFileTest, DeleteKeyRemovesThatKeyOfThatSectionOnly) {
    Put("[P]\nProfile1=a\n; kept\nprofile2=b\nProfile2=c\nProfile20=d\n[Q]\nProfile2=e\n");
    IniFile ini(Path());
    // Both spellings of the repeated key go, or the second would come to light on the next read.
    // Profile20 stays because whole names are compared.
    ini.DeleteKey("p", "PROFILE2");
    EXPECT_EQ(Get(), "[P]\r\nProfile1=a\r\n; kept\r\nProfile20=d\r\n[Q]\r\nProfile2=e\r\n");
    // An absent key or section is no error and changes nothing.
    ini.DeleteKey("P", "Absent");
    ini.DeleteKey("Absent", "Profile1");
    EXPECT_EQ(Get(), "[P]\r\nProfile1=a\r\n; kept\r\nProfile20=d\r\n[Q]\r\nProfile2=e\r\n");
}

TEST_F(IniFileTest, ReadOnlyFileIsReportedByNameAndLeftAlone) {
    Put("[S]\nA=1\n");
    ::chmod(Path().c_str(), 0444);
    IniFile ini(Path());
    try {
        ini.WriteString("S", "A", "2");
        FAIL() << "no error";
    } catch (const SettingsFileError& e) {
        EXPECT_NE(std::string(e.what()).find(Path().string()), std::string::npos) << e.what();
    }
    EXPECT_EQ(Get(), "[S]\nA=1\n");
}

TEST_F(IniFileTest, LongValuesAreCutAt255Characters) {
    IniFile ini(Path());
    // The write itself raises nothing for the 300 characters; the value simply reads back shorter.
    ini.WriteString("S", "A", std::string(300, 'x'));
    EXPECT_EQ(ini.ReadString("S", "A", "").size(), 255u);
}

} // namespace

namespace {

// A program that must go on keeps its settings in memory once the file cannot be written:
// both objects on the path see the same settings, the reason is heard once, the file stays.
TEST_F(IniFileTest, AnUnwritableFileKeepsTheSettingsInMemoryForEveryObjectThatAsks) {
    Put("[S]\nA=1\n");
    ::chmod(Path().c_str(), 0444);
    std::vector<std::string> heard;
    IniFile main(Path());
    main.KeepInMemoryWhenUnwritable([&](const std::string& reason) { heard.push_back(reason); });
    IniFile other(Path());
    other.KeepInMemoryWhenUnwritable();
    IniFile plain(Path());

    // Asking does not switch to memory by itself; the first failed write does.
    EXPECT_FALSE(main.InMemory());
    main.WriteString("S", "B", "2");
    EXPECT_TRUE(main.InMemory());
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0],
              "Cannot write the settings file " + Path().string() + ": " + "the file is read-only");
    // This object never failed a write of its own, yet its change lands in the shared settings, as
    // the reads below show.
    other.WriteString("T", "C", "3");
    main.EraseSection("S");
    EXPECT_EQ(main.ReadString("T", "C", "-"), "3");
    EXPECT_FALSE(other.SectionExists("S"));
    EXPECT_EQ(heard.size(), 1u) << "heard once";
    // An object that did not ask reads the file and raises as before.
    EXPECT_EQ(plain.ReadString("S", "A", "-"), "1");
    EXPECT_THROW(plain.WriteString("S", "A", "9"), SettingsFileError);
    EXPECT_EQ(Get(), "[S]\nA=1\n");

    // One that asks later, with a notice, hears the reason that came before it.
    IniFile late(Path());
    late.KeepInMemoryWhenUnwritable([&](const std::string& reason) { heard.push_back(reason); });
    // The notice comes during the call that asks, without waiting for another write.
    EXPECT_EQ(heard.size(), 2u);
    EXPECT_EQ(late.ReadString("T", "C", "-"), "3");
    ::chmod(Path().c_str(), 0644);
}

TEST_F(IniFileTest, AFolderInPlaceOfTheFileReadsEmptyAndKeepsTheSettingsInMemory) {
    // A folder at the path cannot be opened as a file for writing, whatever its permissions are.
    std::filesystem::create_directory(Path());
    std::string heard;
    IniFile ini(Path());
    ini.KeepInMemoryWhenUnwritable([&](const std::string& reason) { heard = reason; });
    EXPECT_EQ(ini.ReadString("S", "A", "-"), "-");
    ini.WriteInteger("S", "A", 7);
    EXPECT_EQ(ini.ReadInteger("S", "A", 0), 7);
    EXPECT_NE(heard.find(Path().string()), std::string::npos) << heard;
    EXPECT_TRUE(std::filesystem::is_directory(Path()));
}

} // namespace
