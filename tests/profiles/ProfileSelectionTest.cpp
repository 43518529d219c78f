// Choosing a profile by name and listing them, as the command-line tool does.

#include "ProfileTestSupport.h"

#include "profiles/ProfileSelection.h"

#include <gtest/gtest.h>

namespace {

using namespace kestrin::profiles;
using kestrin::testing::FakeMessageService;
using kestrin::testing::kBuiltInFile;
using kestrin::testing::SettingsFolder;

// Checks how SelectProfile turns an optional name into a loaded working profile, and how
// FormatProfileList shows the result. Without a name the file's ActiveProfile decides; with one,
// the names are compared exactly and an unknown one throws. Selecting only reads: the tests
// compare the raw file before and after, or check that none was created. The fixture shares one
// working profile between the store and the assertions.
class ProfileSelectionTest : public ::testing::Test {
  protected:
    // The store refuses to load without an IniFile object, although the file behind it need not
    // exist.
    ProfileSelectionTest() { store.SetIniFile(&ini); }
    SettingsFolder folder;
    kestrin::platform::IniFile ini{folder.Path()};
    WorkingProfile profile;
    FakeMessageService messages;
    ProfileStore store{profile, messages};
};

TEST_F(ProfileSelectionTest, WithoutANameTheActiveProfileIsLoaded) {
    std::string file = kBuiltInFile;
    // 15 is the length of "ActiveProfile=0", so exactly that entry is replaced.
    file.replace(file.find("ActiveProfile=0"), 15, "ActiveProfile=1");
    folder.Put(file);
    SelectProfile(store, std::nullopt);
    EXPECT_EQ(profile.selected, 1);
    EXPECT_EQ(profile.Selector(2), 5); // Mir-Tronic: SDA out on bit 4
    EXPECT_EQ(FormatProfileList(profile), "  Philips Standard\n* Mir-Tronic\n");
}

TEST_F(ProfileSelectionTest, ANameLoadsThatProfileAndLeavesTheFileAlone) {
    folder.Put(kBuiltInFile);
    const std::string before = folder.Raw();
    SelectProfile(store, std::string("Mir-Tronic"));
    EXPECT_EQ(profile.selected, 1);
    EXPECT_EQ(profile.Selector(14), 1);
    // The file still says ActiveProfile=0 while the working profile has 1 selected; the choice
    // holds for this run only.
    EXPECT_EQ(folder.Raw(), before);
}

TEST_F(ProfileSelectionTest, AnUnknownNameIsAnErrorThatListsTheKnownOnes) {
    folder.Put(kBuiltInFile);
    // Other case, a mere beginning, nothing at all and a trailing space: none of them may match.
    for (const char* name : {"mir-tronic", "Mir", "", "Mir-Tronic "}) {
        try {
            SelectProfile(store, std::string(name));
            // Reached only when SelectProfile did not throw.
            ADD_FAILURE() << "accepted '" << name << "'";
        } catch (const UnknownProfileError& e) {
            EXPECT_EQ(std::string(e.what()), "no profile named '" + std::string(name) + "' in " +
                                                 folder.Path().string() +
                                                 " (it holds 'Philips Standard', 'Mir-Tronic')");
        }
    }
}

TEST_F(ProfileSelectionTest, WithNoProfilesStoredTheBuiltInsAreUsedAndNothingIsWritten) {
    SelectProfile(store, std::nullopt);
    EXPECT_FALSE(folder.Exists());
    EXPECT_EQ(FormatProfileList(profile), "* Philips Standard\n  Mir-Tronic\n");

    // Exactly what the window's first start writes and loads, for either name.
    for (const char* name : {"Philips Standard", "Mir-Tronic"}) {
        kestrin::testing::SettingsFolder other;
        // Count=0 makes the store fall back on the built-ins, but the leftover Default2 of the
        // second section still counts: Mir-Tronic must come out with "3c" on both paths.
        other.Put("[Profiles]\nCount=0\n[Profile1]\nDefault2=3c\n");
        kestrin::platform::IniFile otherIni(other.Path());
        WorkingProfile written;
        ProfileStore writer(written, messages);
        writer.SetIniFile(&otherIni);
        writer.LoadProfiles();
        if (std::string(name) == "Mir-Tronic") {
            written.selected = 1;
            writer.LoadProfile("Profile1");
        }
        // The writer has stored the built-ins by now. The starting file is put back so that the
        // reader begins from the same state and has to work them out in memory.
        other.Put("[Profiles]\nCount=0\n[Profile1]\nDefault2=3c\n");
        const std::string before = other.Raw();
        WorkingProfile read;
        ProfileStore reader(read, messages);
        reader.SetIniFile(&otherIni);
        SelectProfile(reader, std::string(name));
        EXPECT_EQ(read, written) << name;
        EXPECT_EQ(other.Raw(), before) << name;
    }
    // This folder still has no file, so only the two built-in names are known.
    EXPECT_THROW(SelectProfile(store, std::string("Mine")), UnknownProfileError);
}

TEST_F(ProfileSelectionTest, NoActiveProfileMarksNone) {
    // 9 is beyond the two profiles, so nothing is selected and no line gets the star.
    folder.Put("[Profiles]\nCount=2\nActiveProfile=9\nProfile0=A\nProfile1=A\n");
    SelectProfile(store, std::nullopt);
    EXPECT_EQ(FormatProfileList(profile), "  A\n  A\n");
    SelectProfile(store, std::string("A"));
    EXPECT_EQ(profile.selected, 0); // the first of two equal names
}

} // namespace
