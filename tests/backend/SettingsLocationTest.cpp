// Where the settings file is kept.
#include "backend/SettingsLocation.h"

#include <gtest/gtest.h>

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
    bool folderWritable;
    const char* xdg;
    const char* chosen;
};

void PrintTo(const ChooseCase& c, std::ostream* os) {
    const auto shown = [](const char* s) { return s ? s : "(none)"; };
    *os << c.name << ": --ini " << c.iniOption.value_or("(none)") << ", folder "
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
    EXPECT_EQ(ChooseSettingsFile(inputs).string(), c.chosen);
    if (!c.iniOption) {
        EXPECT_EQ(asked.string(), "/usr/bin");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Choices, ChooseSettingsFileTest,
    ::testing::Values(
        ChooseCase{"BesideWhenWritable", std::nullopt, true, "", "/usr/bin/kestrin.ini"},
        ChooseCase{"HomeConfigWhenNot", std::nullopt, false, "",
                   "/home/ann/.config/kestrin/kestrin.ini"},
        ChooseCase{"XdgConfigHome", std::nullopt, false, "/cfg", "/cfg/kestrin/kestrin.ini"},
        ChooseCase{"RelativeXdgIsIgnored", std::nullopt, false, "cfg",
                   "/home/ann/.config/kestrin/kestrin.ini"},
        ChooseCase{"OptionWins", std::string("/tmp/mine.ini"), true, "/cfg", "/tmp/mine.ini"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace kestrin::backend
