// Where the settings file is kept.
#include "backend/SettingsLocation.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace kestrin::backend {
namespace {

struct BesideCase {
    const char* name;
    const char* executable;
    const char* settings;
};

void PrintTo(const BesideCase& c, std::ostream* os) {
    *os << c.name << ": " << c.executable;
}

class SettingsBesideExecutableTest : public ::testing::TestWithParam<BesideCase> {};

TEST_P(SettingsBesideExecutableTest, ReplacesOrAddsTheExtension) {
    EXPECT_EQ(SettingsFileBesideExecutable(GetParam().executable).string(), GetParam().settings);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, SettingsBesideExecutableTest,
    ::testing::Values(
        BesideCase{"NoExtension", "/opt/kestrin/kestrin", "/opt/kestrin/kestrin.ini"},
        BesideCase{"Extension", "/opt/kestrin/KESTRIN.EXE", "/opt/kestrin/KESTRIN.ini"},
        // A dot in a folder name is no extension of the file.
        BesideCase{"DotInFolder", "/opt/kestrin-1.1/kestrin", "/opt/kestrin-1.1/kestrin.ini"},
        BesideCase{"LastDotCounts", "/x/kestrin.bin.exe", "/x/kestrin.bin.ini"}),
    [](const auto& info) { return std::string(info.param.name); });

struct ChooseCase {
    const char* name;
    std::optional<std::string> iniOption;
    bool installed;
    bool folderWritable;
    const char* xdg;
    const char* chosen;
};

void PrintTo(const ChooseCase& c, std::ostream* os) {
    const auto shown = [](const char* s) { return s ? s : "(none)"; };
    *os << c.name << ": --ini " << c.iniOption.value_or("(none)")
        << (c.installed ? ", installed" : ", not installed") << ", folder "
        << (c.folderWritable ? "writable" : "read-only") << ", XDG_CONFIG_HOME " << shown(c.xdg);
}

class ChooseSettingsFileTest : public ::testing::TestWithParam<ChooseCase> {};

TEST_P(ChooseSettingsFileTest, PicksTheFile) {
    const auto& c = GetParam();
    SettingsLocationInputs inputs;
    inputs.executable = "/usr/bin/kestrin";
    inputs.iniOption = c.iniOption;
    inputs.xdgConfigHome = c.xdg;
    inputs.home = "/home/ann";
    std::filesystem::path asked;
    inputs.folderWritable = [&](const std::filesystem::path& folder) {
        asked = folder;
        return c.folderWritable;
    };
    std::filesystem::path askedInstalled;
    inputs.installed = [&](const std::filesystem::path& executable) {
        askedInstalled = executable;
        return c.installed;
    };
    EXPECT_EQ(ChooseSettingsFile(inputs).string(), c.chosen);
    if (!c.iniOption) {
        EXPECT_EQ(askedInstalled.string(), "/usr/bin/kestrin");
        // An installed program's folder plays no part, writable or not.
        EXPECT_EQ(asked.string(), c.installed ? "" : "/usr/bin");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Choices, ChooseSettingsFileTest,
    ::testing::Values(
        // A build tree or a portable folder: beside the program while its folder can be written.
        ChooseCase{"BesideWhenWritable", std::nullopt, false, true, "", "/usr/bin/kestrin.ini"},
        ChooseCase{"HomeConfigWhenNot", std::nullopt, false, false, "",
                   "/home/ann/.config/kestrin/kestrin.ini"},
        ChooseCase{"XdgConfigHome", std::nullopt, false, false, "/cfg", "/cfg/kestrin/kestrin.ini"},
        ChooseCase{"RelativeXdgIsIgnored", std::nullopt, false, false, "cfg",
                   "/home/ann/.config/kestrin/kestrin.ini"},
        // An installed program: the user's configuration folder, also where it could write
        // beside itself (a per-user install under ~/.local).
        ChooseCase{"InstalledInAWritableFolder", std::nullopt, true, true, "",
                   "/home/ann/.config/kestrin/kestrin.ini"},
        ChooseCase{"InstalledWithXdgConfigHome", std::nullopt, true, true, "/cfg",
                   "/cfg/kestrin/kestrin.ini"},
        ChooseCase{"OptionWins", std::string("/tmp/mine.ini"), false, true, "/cfg",
                   "/tmp/mine.ini"},
        ChooseCase{"OptionWinsForAnInstalledProgram", std::string("/tmp/mine.ini"), true, true,
                   "/cfg", "/tmp/mine.ini"}),
    [](const auto& info) { return std::string(info.param.name); });

/// A folder tree of its own, to tell installed programs from the others by their neighbours.
class InstalledProgramTest : public ::testing::Test {
  protected:
    InstalledProgramTest() {
        root = std::filesystem::temp_directory_path() /
               ("kestrin-installed-" + std::to_string(::getpid()));
        std::filesystem::remove_all(root);
    }
    ~InstalledProgramTest() override { std::filesystem::remove_all(root); }
    std::filesystem::path Program(const std::filesystem::path& folder) {
        std::filesystem::create_directories(root / folder);
        std::ofstream(root / folder / "kestrin") << "";
        return root / folder / "kestrin";
    }
    std::filesystem::path root;
};

TEST_F(InstalledProgramTest, APrefixWithKestrinsDocFolderIsAnInstall) {
    const auto program = Program("prefix/bin");
    EXPECT_FALSE(IsInstalledProgram(program)) << "no share/doc/kestrin yet";
    std::filesystem::create_directories(root / "prefix/share/doc/kestrin");
    EXPECT_TRUE(IsInstalledProgram(program));
    // Another program's doc folder marks no install of this one.
    EXPECT_FALSE(IsInstalledProgram(Program("other/bin")));
    std::filesystem::create_directories(root / "other/share/doc/i2c-tools");
    EXPECT_FALSE(IsInstalledProgram(root / "other/bin/kestrin"));
}

TEST_F(InstalledProgramTest, ABuildTreeAndAPortableFolderAreNoInstall) {
    std::filesystem::create_directories(root / "build/share/doc/kestrin");
    EXPECT_FALSE(IsInstalledProgram(Program("build/app")));
    // A portable folder beside an install: its folder is not named bin.
    std::filesystem::create_directories(root / "usb/share/doc/kestrin");
    EXPECT_FALSE(IsInstalledProgram(Program("usb/kestrin-1.1")));
    EXPECT_FALSE(IsInstalledProgram("kestrin")) << "a bare name";
}

TEST_F(InstalledProgramTest, TheRealChoiceForAnInstalledProgramIgnoresItsWritableFolder) {
    const auto program = Program("prefix/bin");
    std::filesystem::create_directories(root / "prefix/share/doc/kestrin");
    SettingsLocationInputs inputs;
    inputs.executable = program.string();
    inputs.home = (root / "home").string();
    ASSERT_TRUE(FolderIsWritable(program.parent_path()));
    EXPECT_EQ(ChooseSettingsFile(inputs), root / "home/.config/kestrin/kestrin.ini");
    // The same program copied into a folder of its own keeps its settings beside itself.
    const auto portable = Program("portable");
    inputs.executable = portable.string();
    EXPECT_EQ(ChooseSettingsFile(inputs), root / "portable/kestrin.ini");
}

} // namespace
} // namespace kestrin::backend
