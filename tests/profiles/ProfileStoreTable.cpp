// The profile store as a table: a settings file, operations on the store, and the file, the
// working profile and the messages they leave behind.

#include "ProfileTestSupport.h"

#include "profiles/ProfileKeys.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <optional>
#include <vector>

namespace {

using kestrin::profiles::ProfileStore;
using kestrin::profiles::WorkingProfile;
using kestrin::testing::FakeMessageService;
using kestrin::testing::kBuiltInFile;
using kestrin::testing::SettingsFolder;

using Selectors = std::array<int, 15>;
// Runs each case through the same steps: write the starting file, let the case act on the store,
// then compare file, working profile and messages with what the case expects. Cases() holds the
// rows, and the fixture supplies a fresh folder, store and message recorder for each. The separate
// tests at the end cover what does not fit a row: a missing settings file object, failing writes,
// damaged counts and name comparison. Expected files are given in full, so a key the store writes
// needlessly also fails a case.
constexpr Selectors kPhilips{0, 8, 1, 1, 8, 0, 2, 4, 0, 1, 4, 0, 0, 0, 0};
// Entry i belongs to key i + 1 of a profile section, three per line: offset, mask item, inverted.
// The first three, 0, 5, 1, put SDA out at offset 0 on bit 4, inverted.
constexpr Selectors kMirTronic{0, 5, 1, 1, 8, 1, 0, 8, 0, 1, 0, 0, 0, 1, 0};
// All zero, which is also what selectors without a key in the file read as.
constexpr Selectors kFirstItems{};

// Three profiles with deliberately incomplete sections: missing selector keys read as 0 and
// missing default texts as "FF". B is active, so deleting it leaves a gap that C has to fill.
const std::string kABC = "[Profiles]\nCount=3\nActiveProfile=1\nProfile0=A\nProfile1=B\n"
                         "Profile2=C\n"
                         "[Profile0]\n1=0\n2=1\n3=0\n"
                         "[Profile1]\n1=1\n2=2\n3=1\nDefault0=11\n"
                         "[Profile2]\n1=2\n2=3\n3=0\n4=1\n15=1\nDefault2=0C\n";

// One row of the table. Members are filled by position in Cases(), so their order here is part of
// every row.
struct StoreCase {
    const char* name;
    std::optional<std::string> before; ///< nothing: no settings file at all
    std::function<void(ProfileStore&)> act;
    std::string after; ///< sections and values left in the file
    std::vector<std::string> names;
    int selected;
    // A shorter list is filled up with zeros: Selectors{0, 3} sets only the first two.
    Selectors selectors;
    std::string default0;
    std::string default2;
    // Each one as text, a bar and the caption, in the order shown.
    std::vector<std::string> messages;
};

// Prints only the name, since the files in a case would swamp a failure report.
void PrintTo(const StoreCase& c, std::ostream* os) {
    *os << c.name;
}

void Load(ProfileStore& s) {
    s.LoadProfiles();
}

// Replaces the first occurrence only. It throws when there is none, because a silently unchanged
// text would make a case test something other than its name says.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    if (at == std::string::npos) throw std::invalid_argument("no '" + from + "' in the text");
    return text.replace(at, from.size(), to);
}

// The expected texts follow two habits of the store: writing the built-ins stores the 15 selector
// keys but no default texts, while saving a profile stores all 17 keys.
std::vector<StoreCase> Cases() {
    const std::string builtIn = kBuiltInFile;
    const std::vector<std::string> builtInNames{"Philips Standard", "Mir-Tronic"};
    // What saving writes for a profile with every selector at its first item.
    const std::string keys1to15 = "1=0\n2=0\n3=0\n4=0\n5=0\n6=0\n7=0\n8=0\n9=0\n10=0\n11=0\n"
                                  "12=0\n13=0\n14=0\n15=0\n";
    const std::string philipsKeys = "1=0\n2=8\n3=1\n4=1\n5=8\n6=0\n7=2\n8=4\n9=0\n10=1\n11=4\n"
                                    "12=0\n13=0\n14=0\n15=0\n";
    // Keys already in the section keep their place; new ones go to its end.
    const std::string cKeys = "1=2\n2=3\n3=0\nDefault0=FF\n4=1\n5=0\n6=0\n7=0\n8=0\n9=0\n10=0\n"
                              "11=0\n12=0\n13=0\n14=0\n15=1\nDefault2=0C\n";
    // Key order when Count was in the file beforehand: it keeps its place and ActiveProfile is
    // appended behind it.
    const std::string countFirst =
        Replace(builtIn, "ActiveProfile=0\nCount=2", "Count=2\nActiveProfile=0");
    // B's section as it stood in kABC. It is not moved in the case that uses this, so no missing
    // keys are added.
    const std::string bKeys = "1=1\n2=2\n3=1\nDefault0=11\n";
    return {
        {"FirstUseWritesExactlyTheBuiltInKeys",
         std::nullopt,
         Load,
         builtIn,
         builtInNames,
         0,
         kPhilips,
         "FF",
         "FF",
         {}},
        {"CountZeroWritesBuiltInsOverOldSectionsAndKeepsTheirOtherKeys",
         "[Profiles]\nCount=0\nProfile0=Old\nProfile2=Stale\n[Profile0]\n1=2\n2=3\nDefault0=12\n"
         "[Profile1]\n9=1\n16=4\n",
         Load,
         "[Profiles]\nCount=2\nProfile0=Philips Standard\nProfile2=Stale\nActiveProfile=0\n"
         "Profile1=Mir-Tronic\n[Profile0]\n1=0\n2=8\nDefault0=12\n3=1\n4=1\n5=8\n6=0\n7=2\n"
         "8=4\n9=0\n10=1\n11=4\n12=0\n13=0\n14=0\n15=0\n[Profile1]\n9=0\n16=4\n1=0\n2=5\n3=1\n"
         "4=1\n5=8\n6=1\n7=0\n8=8\n10=1\n11=0\n12=0\n13=0\n14=1\n15=0\n",
         builtInNames,
         0,
         kPhilips,
         "12",
         "FF",
         {}},
        {"CountThatIsNoNumberCountsAsNone",
         "[Profiles]\nCount=two\n",
         Load,
         countFirst,
         builtInNames,
         0,
         kPhilips,
         "FF",
         "FF",
         {}},
        {"ActiveProfileOutOfRangeSelectsNothingAndShowsFirstItems",
         Replace(builtIn, "ActiveProfile=0", "ActiveProfile=5"),
         Load,
         Replace(builtIn, "ActiveProfile=0", "ActiveProfile=5"),
         builtInNames,
         -1,
         kFirstItems,
         "FF",
         "FF",
         {}},
        {"ActiveProfileEqualToCountSelectsNothing",
         Replace(builtIn, "ActiveProfile=0", "ActiveProfile=2"),
         Load,
         Replace(builtIn, "ActiveProfile=0", "ActiveProfile=2"),
         builtInNames,
         -1,
         kFirstItems,
         "FF",
         "FF",
         {}},
        {"ActiveProfileMinusOneLoadsTheSectionOfThatNumber",
         Replace(builtIn, "ActiveProfile=0", "ActiveProfile=-1") + "[Profile-1]\n2=3\n",
         Load,
         Replace(builtIn, "ActiveProfile=0", "ActiveProfile=-1") + "[Profile-1]\n2=3\n",
         builtInNames,
         -1,
         Selectors{0, 3},
         "FF",
         "FF",
         {}},
        {"StoredIndicesOutsideTheItemsLeaveSelectorsUnselected",
         "[Profiles]\nCount=1\nProfile0=X\n[Profile0]\n1=3\n2=9\n3=-1\n5=abc\n6=1\n"
         "Default0= 1f\n",
         Load,
         "[Profiles]\nCount=1\nProfile0=X\n[Profile0]\n1=3\n2=9\n3=-1\n5=abc\n6=1\n"
         "Default0=1f\n",
         {"X"},
         0,
         Selectors{-1, -1, -1, 0, 0, 1},
         "1f",
         "FF",
         {}},
        {"KeysBeyondCountAreIgnored",
         "[Profiles]\nCount=1\nProfile0=X\nProfile1=Y\n",
         Load,
         "[Profiles]\nCount=1\nProfile0=X\nProfile1=Y\n",
         {"X"},
         0,
         kFirstItems,
         "FF",
         "FF",
         {}},
        {"SaveActiveGivesABuiltInProfileItsDefaultKeys",
         builtIn,
         [](ProfileStore& s) {
             s.LoadProfiles();
             // Saving adds the two default texts that the built-ins were stored without.
             s.SaveActiveProfile();
         },
         Replace(builtIn, "15=0\n[Profile1]", "15=0\nDefault0=FF\nDefault2=FF\n[Profile1]"),
         builtInNames,
         0,
         kPhilips,
         "FF",
         "FF",
         {}},
        {"SaveAsWithOtherCaseIsANewProfile",
         builtIn,
         [](ProfileStore& s) {
             s.LoadProfiles();
             // Stored exactly as typed, so "c3" is not turned into "C3".
             s.Profile().default2 = "c3";
             // Names differing only in case are different names. The new profile takes the old
             // count, 2, as its number, becomes the active one and gets the whole working profile.
             s.AddProfile("philips standard");
         },
         Replace(
             Replace(Replace(builtIn, "ActiveProfile=0", "ActiveProfile=2"), "Count=2", "Count=3"),
             "Profile1=Mir-Tronic\n", "Profile1=Mir-Tronic\nProfile2=philips standard\n") +
             "[Profile2]\n" + philipsKeys + "Default0=FF\nDefault2=c3\n",
         {"Philips Standard", "Mir-Tronic", "philips standard"},
         2,
         kPhilips,
         "FF",
         "c3",
         {}},
        {"SaveAsWithAnExistingNameWritesNothing",
         builtIn,
         [](ProfileStore& s) {
             s.LoadProfiles();
             // The refused name changes neither the selection nor the working profile; the message
             // is the only trace.
             s.AddProfile("Mir-Tronic");
         },
         builtIn,
         builtInNames,
         0,
         kPhilips,
         "FF",
         "FF",
         {"Duplicate Profile. Profile not saved.|Error"}},
        {"SaveAsAcceptsAnEmptyName",
         "[Profiles]\nCount=1\nProfile0=X\n",
         [](ProfileStore& s) {
             s.LoadProfiles();
             // Only duplicates are refused. ActiveProfile was missing and read as 0; adding the
             // profile now writes it as 1.
             s.AddProfile("");
         },
         "[Profiles]\nCount=2\nProfile0=X\nProfile1=\nActiveProfile=1\n[Profile1]\n" + keys1to15 +
             "Default0=FF\nDefault2=FF\n",
         {"X", ""},
         1,
         kFirstItems,
         "FF",
         "FF",
         {}},
        {"DeleteTheMiddleMovesTheLastDown",
         kABC,
         [](ProfileStore& s) {
             s.LoadProfiles();
             // C moves from number 2 to 1 and is written in full over B's section. That matters
             // for Default0: C has no such key, and without the written "FF" it would inherit B's
             // "11". The selection stays at 1, which is now C.
             s.DeleteProfile();
         },
         // The former last name key goes with its section.
         "[Profiles]\nCount=2\nActiveProfile=1\nProfile0=A\nProfile1=C\n"
         "[Profile0]\n1=0\n2=1\n3=0\n[Profile1]\n" +
             cKeys,
         {"A", "C"},
         1,
         Selectors{2, 3, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1},
         "FF",
         "0C",
         {}},
        {"DeleteTheLastSelectsTheNewLast",
         Replace(kABC, "ActiveProfile=1", "ActiveProfile=2"),
         [](ProfileStore& s) {
             s.LoadProfiles();
             // With the last profile gone nothing has to move. The selection falls from 2 to 1 and
             // B is loaded in its place.
             s.DeleteProfile();
         },
         "[Profiles]\nCount=2\nActiveProfile=1\nProfile0=A\nProfile1=B\n"
         "[Profile0]\n1=0\n2=1\n3=0\n[Profile1]\n" +
             bKeys,
         {"A", "B"},
         1,
         Selectors{1, 2, 1},
         "11",
         "FF",
         {}},
        {"DeleteTheOnlyProfileLeavesNoneSelected",
         "[Profiles]\nCount=1\nActiveProfile=0\nProfile0=X\n[Profile0]\n1=2\n[Other]\nK=v\n",
         [](ProfileStore& s) {
             s.LoadProfiles();
             // With no profile left, Count becomes 0 and ActiveProfile -1, and the working profile
             // returns to first items. Sections that are not profiles, here [Other], survive.
             s.DeleteProfile();
         },
         "[Profiles]\nCount=0\nActiveProfile=-1\n[Other]\nK=v\n",
         {},
         -1,
         kFirstItems,
         "FF",
         "FF",
         {}},
        {"AfterDeletingTheOnlyProfileTheNextStartWritesTheBuiltIns",
         "[Profiles]\nCount=1\nActiveProfile=0\nProfile0=X\n[Profile0]\n1=2\n",
         [](ProfileStore& s) {
             s.LoadProfiles();
             s.DeleteProfile();
             // Deletion left Count=0, which a load treats like first use, so the built-ins return
             // and ActiveProfile goes from -1 to 0.
             s.LoadProfiles();
         },
         countFirst,
         builtInNames,
         0,
         kPhilips,
         "FF",
         "FF",
         {}},
        {"DeleteWithNothingSelectedDoesNothing",
         Replace(kABC, "ActiveProfile=1", "ActiveProfile=7"),
         [](ProfileStore& s) {
             s.LoadProfiles();
             // 7 is out of range, so nothing is selected and deleting is a silent no-op, without a
             // message.
             s.DeleteProfile();
         },
         SettingsFolder::Canonical(Replace(kABC, "ActiveProfile=1", "ActiveProfile=7")),
         {"A", "B", "C"},
         -1,
         kFirstItems,
         "FF",
         "FF",
         {}},
        {"RenameWritesTheSelectedNameKeyOnly",
         kABC,
         [](ProfileStore& s) {
             s.LoadProfiles();
             // Only the name key changes; the section is tied to the profile's number, not to its
             // name.
             EXPECT_TRUE(s.RenameProfile("B two"));
         },
         Replace(kABC, "Profile1=B\n", "Profile1=B two\n"),
         {"A", "B two", "C"},
         1,
         Selectors{1, 2, 1},
         "11",
         "FF",
         {}},
        {"RenameToAnotherProfilesNameIsRefused",
         kABC,
         [](ProfileStore& s) {
             s.LoadProfiles();
             // The false result goes together with a message, and the name list stays as it was.
             EXPECT_FALSE(s.RenameProfile("C"));
         },
         kABC,
         {"A", "B", "C"},
         1,
         Selectors{1, 2, 1},
         "11",
         "FF",
         {"Duplicate Profile. Profile not renamed.|Error"}},
        {"RestoreAppendsADeletedBuiltInAndKeepsTheSelection",
         builtIn,
         [](ProfileStore& s) {
             s.LoadProfiles();
             // Mir-Tronic moves to number 0 and gains explicit default texts on the way.
             s.DeleteProfile(); // Philips Standard
             // The result is how many profiles were added. Philips comes back at the end, as
             // number 1, and the selection stays on number 0.
             EXPECT_EQ(s.RestoreBuiltInProfiles(), 1);
         },
         "[Profiles]\nActiveProfile=0\nCount=2\nProfile0=Mir-Tronic\nProfile1=Philips Standard\n"
         "[Profile0]\n1=0\n2=5\n3=1\n4=1\n5=8\n6=1\n7=0\n8=8\n9=0\n10=1\n11=0\n12=0\n13=0\n"
         "14=1\n15=0\nDefault0=FF\nDefault2=FF\n[Profile1]\n" +
             philipsKeys,
         {"Mir-Tronic", "Philips Standard"},
         0,
         kMirTronic,
         "FF",
         "FF",
         {}},
        {"RestoreAfterDeletingEveryProfileSelectsTheFirstBack",
         "[Profiles]\nCount=1\nActiveProfile=0\nProfile0=X\n[Profile0]\n1=2\n",
         [](ProfileStore& s) {
             s.LoadProfiles();
             s.DeleteProfile();
             // Nothing was selected after the deletion, so here restoring also selects and loads
             // the first profile.
             EXPECT_EQ(s.RestoreBuiltInProfiles(), 2);
         },
         "[Profiles]\nCount=2\nActiveProfile=0\nProfile0=Philips Standard\n"
         "Profile1=Mir-Tronic\n[Profile0]\n" +
             philipsKeys +
             "[Profile1]\n1=0\n2=5\n3=1\n4=1\n5=8\n6=1\n7=0\n8=8\n9=0\n10=1\n11=0\n12=0\n"
             "13=0\n14=1\n15=0\n",
         builtInNames,
         0,
         kPhilips,
         "FF",
         "FF",
         {}},
        {"RestoreWithBothThereWritesNothing",
         builtIn,
         [](ProfileStore& s) {
             s.LoadProfiles();
             // Both names are still in the list, so nothing is added and the file is not touched.
             EXPECT_EQ(s.RestoreBuiltInProfiles(), 0);
         },
         builtIn,
         builtInNames,
         0,
         kPhilips,
         "FF",
         "FF",
         {}},
    };
}

// Members are built in the order declared: ini needs the folder's path, and store needs profile
// and messages.
class ProfileStoreTable : public ::testing::TestWithParam<StoreCase> {
  protected:
    SettingsFolder folder;
    kestrin::platform::IniFile ini{folder.Path()};
    WorkingProfile profile;
    FakeMessageService messages;
    ProfileStore store{profile, messages};
};

TEST_P(ProfileStoreTable, LeavesTheFileAndTheWorkingProfileAsExpected) {
    const StoreCase& c = GetParam();
    // A case without a starting text runs with no file at all, not with an empty one.
    if (c.before) folder.Put(*c.before);
    // Has to come before the action, since loading without a settings file throws.
    store.SetIniFile(&ini);
    c.act(store);

    // The expected text is brought into the folder's canonical form first, so differences such as
    // the space in "Default0= 1f" do not count.
    EXPECT_EQ(folder.Contents(), SettingsFolder::Canonical(c.after));
    EXPECT_EQ(profile.names, c.names);
    EXPECT_EQ(profile.selected, c.selected);
    EXPECT_EQ(profile.selectors, c.selectors);
    EXPECT_EQ(profile.default0, c.default0);
    EXPECT_EQ(profile.default2, c.default2);
    // Flattened to plain strings so that a single comparison covers number, order, text and
    // caption.
    std::vector<std::string> shown;
    for (const auto& m : messages.messages)
        shown.push_back(m.text + "|" + m.caption);
    EXPECT_EQ(shown, c.messages);
}

INSTANTIATE_TEST_SUITE_P(Store, ProfileStoreTable, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// SetIniFile is left out on purpose. The store must throw instead of carrying on with an empty
// list.
TEST(ProfileStore, RefusesToWorkWithoutASettingsFile) {
    WorkingProfile profile;
    FakeMessageService messages;
    ProfileStore store(profile, messages);
    EXPECT_THROW(store.LoadProfiles(), std::logic_error);
}

TEST(ProfileStore, AWriteThatFailsIsReportedNamingTheFileAndLeavesItAsItWas) {
    SettingsFolder folder;
    folder.Put(kBuiltInFile);
    ::chmod(folder.Path().c_str(), 0444);
    kestrin::platform::IniFile ini(folder.Path());
    WorkingProfile profile;
    FakeMessageService messages;
    ProfileStore store(profile, messages);
    store.SetIniFile(&ini);
    // Works on the read-only file because Count is 2: loading writes only when the built-ins have
    // to be stored.
    store.LoadProfiles();
    const std::string before = folder.Raw();
    // Each of these has to write, so each must throw SettingsFileError, and the file is compared
    // after every one to catch a partial write.
    for (const auto& operation : std::vector<std::function<void()>>{
             [&] { store.AddProfile("New"); }, [&] { store.SaveActiveProfile(); },
             [&] { store.DeleteProfile(); }}) {
        try {
            operation();
            ADD_FAILURE() << "no error";
        } catch (const kestrin::platform::SettingsFileError& e) {
            // The path must appear in the error text, so that the user can tell which file could
            // not be written.
            EXPECT_NE(std::string(e.what()).find(folder.Path().string()), std::string::npos)
                << e.what();
        }
        EXPECT_EQ(folder.Raw(), before);
    }
    // The failure travels as an exception only; a message as well would report it twice.
    EXPECT_TRUE(messages.messages.empty());
}

TEST(ProfileStore, ADamagedCountNeitherHangsNorBreaksTheList) {
    SettingsFolder folder;
    kestrin::platform::IniFile ini(folder.Path());
    WorkingProfile profile;
    FakeMessageService messages;
    ProfileStore store(profile, messages);
    store.SetIniFile(&ini);

    // A negative count gives an empty list but, unlike 0, does not bring in the built-ins.
    folder.Put("[Profiles]\nCount=-3\nProfile0=A\n");
    store.LoadProfiles();
    EXPECT_TRUE(profile.names.empty());
    EXPECT_EQ(profile.selected, -1);
    // The new number comes from the list in memory, which is empty, so "B" becomes Profile0 and
    // replaces the "A" stored there.
    store.AddProfile("B"); // the list's own count is written from then on
    EXPECT_EQ(ini.ReadInteger("Profiles", "Count", 0), 1);
    EXPECT_EQ(ini.ReadString("Profiles", "Profile0", ""), "B");

    // A count of two thousand million would mean as many reads of the file.
    folder.Put("[Profiles]\nCount=2000000000\nProfile0=A\nProfile1=B\n");
    store.LoadProfiles();
    // The count is cut to 1000. Entries without a key become empty names, and the check must stop
    // the test on failure because the lines below index up to 999.
    ASSERT_EQ(profile.names.size(), 1000u);
    EXPECT_EQ(profile.names[1], "B");
    EXPECT_EQ(profile.names[999], "");
    EXPECT_EQ(profile.selected, 0);
}

// Looks only at the names in memory, so no settings file is set. The empty string is an ordinary
// name here and matches only because the list holds one.
TEST(ProfileStore, ExistsComparesEveryNameExactly) {
    WorkingProfile profile;
    profile.names = {"Philips Standard", "Mir-Tronic", ""};
    FakeMessageService messages;
    ProfileStore store(profile, messages);
    EXPECT_TRUE(store.ProfileExists("Mir-Tronic"));
    EXPECT_TRUE(store.ProfileExists(""));
    EXPECT_FALSE(store.ProfileExists("philips standard"));
    EXPECT_FALSE(store.ProfileExists("Mir-Tronic "));
    EXPECT_FALSE(store.ProfileExists("Mir"));
}

} // namespace
