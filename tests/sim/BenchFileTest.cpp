// The bench file: what it builds, every error it names, and the EEPROM images it keeps.
#include "TestMaster.h"

#include "sim/Bench.h"
#include "sim/BenchFile.h"
#include "sim/Eeprom.h"
#include "sim/Lm75.h"
#include "sim/Pcf8574.h"
#include "sim/Stretcher.h"

#include "platform/AtomicFile.h"
#include "support/FileFaults.h"
#include "support/FileSizeLimit.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <ostream>
#include <sstream>

namespace kestrin::sim {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Fixture for the tests that need files. GoogleTest makes a new object for each test, so each one
// starts with an empty temporary folder, and QTemporaryDir removes it with everything inside when
// the test ends. Files put there by one test are therefore never seen by another.
class SimBenchFile : public ::testing::Test {
  protected:
    std::filesystem::path Dir() const { return dir.path().toStdString(); }
    // Writes the text byte for byte: binary mode keeps "\r\n" and control characters as given on
    // every platform. The temporary stream closes at the end of its statement, so the file is
    // complete before its path is returned. Folders in the name are not created; a test that wants
    // "chips/a.bin" has to make "chips" first.
    std::filesystem::path Put(const std::string& name, const std::string& text) const {
        const auto path = Dir() / name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // A file that is missing or cannot be opened gives an empty result, the same as an empty file.
    // Callers therefore check the size, compare the whole content or use at() before they rely on
    // a byte.
    Bytes Get(const std::string& name) const {
        std::ifstream in(Dir() / name, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    QTemporaryDir dir;
};

// Reads the example from the source tree, not from a copy, so a change to examples/bench.ini has
// to be matched here.
TEST_F(SimBenchFile, TheShippedExampleUsesEverySectionAndBuildsItsBench) {
    const auto example = std::filesystem::path(KESTRIN_SOURCE_DIR) / "examples" / "bench.ini";
    const BenchConfig config = LoadBenchFile(example);
    // The index is the port number less one, and 0 means that there is no such port: only LPT1
    // exists here, at 378.
    EXPECT_EQ(config.lptBase, (std::array<std::uint16_t, 4>{0x378, 0, 0, 0}));
    EXPECT_EQ(config.wiring, platform::kPhilipsStandardMap);
    EXPECT_EQ(config.wiringName, "Philips Standard");
    EXPECT_FALSE(config.sdaLowFault);
    EXPECT_FALSE(config.sclLowFault);
    EXPECT_EQ(config.stuckReadClocks, 0);
    EXPECT_EQ(config.portAccessNs, 0);
    ASSERT_EQ(config.devices.size(), 5u);
    EXPECT_EQ(config.devices[0].type, "24C02");
    // A relative Image is taken from the folder of the bench file, not from the working directory
    // of the program.
    EXPECT_EQ(config.devices[0].image, example.parent_path() / "bench-a0.bin");
    EXPECT_EQ(config.devices[0].writeTimeMs, 5);
    // Temperatures are held as whole half degrees, so 50 is 25 °C.
    EXPECT_EQ(config.devices[3].tempHalfDegrees, 50);
    EXPECT_EQ(config.devices[4].type, "STRETCH");
    EXPECT_EQ(config.devices[4].adr, 0x20);
    EXPECT_EQ(config.devices[4].holdUs, 100);
}

// Section names, keys, type names and wiring names are given in mixed case on purpose; the config
// must come out with the one spelling the rest of the code compares with, such as "24C16" for
// "24c16".
TEST_F(SimBenchFile, ValuesFollowTheSettingsConventionsAndNamesIgnoreCase) {
    // Two ways of writing numbers meet here. Ports, addresses, Pins and NakFrom are bare hex, so
    // lpt2=278 is 0x278. Counts and times are decimal unless prefixed: $3E8 is 3*256 + 14*16 + 8 =
    // 1000, $A is 10 and 0x10 is 16. The path only names the source; no b.ini is written to the
    // folder.
    const BenchConfig config =
        ParseBenchText("[bench]\nlpt2=278\nLPT3=3BC\nwiring=mir-tronic\n"
                       "portaccessns=$3E8\n"
                       "[FAULTS]\nSclLow=1\nstuckread=$9\n"
                       "[device0]\ntype=24c16\nadr=a0\nwritetime=$A\nwp=1\nnakfrom=7f0\n"
                       "[Device1]\nType=pcf8574\nAdr=4e\nPins=0f\n"
                       "[Device2]\nType=LM75\nAdr=9E\nTemp=-10.5\n"
                       "[Device3]\nType=Stretch\nAdr=FE\nHoldUs=0x10\n",
                       Dir() / "b.ini");
    EXPECT_EQ(config.lptBase, (std::array<std::uint16_t, 4>{0, 0x278, 0x3BC, 0}));
    EXPECT_EQ(config.wiring, platform::kMirTronicMap);
    EXPECT_EQ(config.wiringName, "Mir-Tronic");
    EXPECT_EQ(config.portAccessNs, 1000);
    EXPECT_TRUE(config.sclLowFault);
    EXPECT_EQ(config.stuckReadClocks, 9);
    ASSERT_EQ(config.devices.size(), 4u);
    EXPECT_EQ(config.devices[0].type, "24C16");
    EXPECT_EQ(config.devices[0].writeTimeMs, 10);
    EXPECT_TRUE(config.devices[0].writeProtected);
    EXPECT_EQ(config.devices[0].nakFrom, 0x7F0u);
    // An absent NakFrom has to stay distinct from NakFrom=0, which is a valid first address, hence
    // the optional.
    EXPECT_EQ(config.devices[1].nakFrom, std::nullopt);
    EXPECT_EQ(config.devices[1].pins, 0x0F);
    // -10.5 degrees times two, with the sign kept.
    EXPECT_EQ(config.devices[2].tempHalfDegrees, -21);
    EXPECT_EQ(config.devices[3].type, "STRETCH");
    EXPECT_EQ(config.devices[3].holdUs, 16);
    EXPECT_TRUE(config.devices[0].image.empty());
}

TEST_F(SimBenchFile, TemperaturesGoToTheNearestHalfDegree) {
    // Each value is doubled and rounded to a whole number: 22.3 gives 44.6 and so 45, while 22.2
    // gives 44.4 and so 44. Exact halves go away from zero, as -0.25 gives -0.5 and so -1, and
    // -10.75 gives -21.5 and so -22. -55 and 125 are the ends of the accepted range.
    const std::pair<const char*, int> cases[] = {
        {"25", 50}, {"+22.3", 45}, {"22.2", 44},   {"-0.25", -1},
        {"0.2", 0}, {"-55", -110}, {"125.0", 250}, {"-10.75", -22},
    };
    for (const auto& [text, half] : cases) {
        const BenchConfig config = ParseBenchText(
            std::string("[Device0]\nType=LM75\nAdr=90\nTemp=") + text + "\n", "b.ini");
        EXPECT_EQ(config.devices[0].tempHalfDegrees, half) << text;
    }
}

// The defaults are checked with one device of each kind, because a default address still has to be
// free: a second STRETCH without Adr would collide with the first, which the error case
// DefaultAddressTaken covers.
TEST_F(SimBenchFile, ADeviceWithoutAdrTakesTheUsualAddressOfItsType) {
    const BenchConfig config = ParseBenchText("[Device0]\nType=24C16\n[Device1]\nType=PCF8574\n"
                                              "[Device2]\nType=LM75\n[Device3]\nType=STRETCH\n",
                                              "b.ini");
    ASSERT_EQ(config.devices.size(), 4u);
    EXPECT_EQ(config.devices[0].adr, 0xA0);
    EXPECT_EQ(config.devices[1].adr, 0x40);
    EXPECT_EQ(config.devices[2].adr, 0x90);
    EXPECT_EQ(config.devices[3].adr, 0x20);
}

// The port and the wiring fall back to the defaults one by one, but the device list does not: one
// [Device0] gives a bench with that single chip, without the four chips of the default bench.
TEST_F(SimBenchFile, AFileWithoutPortKeysKeepsLpt1AndListsOnlyItsDevices) {
    const BenchConfig config = ParseBenchText("[Device0]\nType=24C64\nAdr=A4\n", "b.ini");
    EXPECT_EQ(config.lptBase, (std::array<std::uint16_t, 4>{0x378, 0, 0, 0}));
    EXPECT_EQ(config.wiring, platform::kPhilipsStandardMap);
    ASSERT_EQ(config.devices.size(), 1u);
    Bench bench(config);
    EXPECT_EQ(bench.Describe(), "bench: LPT1 0378, Philips Standard wiring, 24C64 at A4");
}

TEST(SimDefaultBench, HasTheDocumentedPortWiringAndErasedChips) {
    // The bench keeps using this clock, so it is declared first and destroyed last. The same
    // object goes to the master below, which puts both on one time.
    ManualBenchClock clock;
    Bench bench(DefaultBenchConfig(), &clock);
    EXPECT_EQ(bench.Describe(), "bench: LPT1 0378, Philips Standard wiring, 24C02 at A0, "
                                "24C256 at AE, PCF8574 at 40, LM75 at 90");
    EXPECT_EQ(bench.GetLptBase(0), 0x378);
    EXPECT_EQ(bench.GetLptBase(1), 0);
    // An ASSERT, since the next line dereferences the pointer; the lookup gives null where no such
    // chip answers.
    ASSERT_NE(bench.EepromAt(0xA0), nullptr);
    EXPECT_EQ(bench.EepromAt(0xA0)->Size(), 256u);
    EXPECT_EQ(bench.EepromAt(0xAE)->Size(), 32768u);
    EXPECT_NE(bench.ExpanderAt(0x40), nullptr);
    // The sensor sits at 90, and its read address 91 finds it too: the lowest bit is the direction
    // and no part of the chip's address.
    EXPECT_NE(bench.SensorAt(0x91), nullptr);
    EXPECT_EQ(bench.StretcherAt(0x20), nullptr);
    // An ASSERT inside the loops ends the test at the first wrong byte; with EXPECT a wrong fill
    // could report up to 256 + 32768 failures.
    for (const auto* chip : {bench.EepromAt(0xA0), bench.EepromAt(0xAE)}) {
        for (std::uint8_t b : chip->Memory())
            ASSERT_EQ(b, 0xFF);
    }
    // The fault is switched on in a running bench, so the description has to be made from the
    // present state and not kept from the start.
    bench.SetSdaLowFault(true);
    EXPECT_EQ(bench.Describe(), "bench: LPT1 0378, Philips Standard wiring, 24C02 at A0, "
                                "24C256 at AE, PCF8574 at 40, LM75 at 90, SDA held low");
    // The line held low is the key fact a status line cut short keeps; the chips are not.
    const std::vector<platform::StatusPart> parts = bench.ContentParts();
    // One part for the port, one for the wiring, four for the chips and one for the fault. The
    // count must be right before the loop and back() mean anything.
    ASSERT_EQ(parts.size(), 7u);
    // Runs over all parts but the last, which is the fault. Writing i + 1 < size() avoids
    // subtracting from an unsigned size.
    for (std::size_t i = 0; i + 1 < parts.size(); ++i)
        EXPECT_FALSE(parts[i].key) << parts[i].text;
    EXPECT_EQ(parts.back().text, "SDA held low");
    EXPECT_TRUE(parts.back().key);
    test::TestMaster master(bench, clock);
    // The line has to be released before probing. An acknowledge is SDA held low by the chip, so
    // with the fault on, a present chip could not be told from an absent one.
    bench.SetSdaLowFault(false);
    EXPECT_TRUE(master.Probe(0x40));
    EXPECT_TRUE(master.Probe(0x90));
    EXPECT_TRUE(master.Probe(0xAE));
    // The counter-check: no chip sits at A2, so a master that reported every address as present
    // would fail here.
    EXPECT_FALSE(master.Probe(0xA2));
}

// One faulty bench file and the error it must give. The text is a C string and ends at its first
// zero byte, so the case of a zero inside the file has a test of its own below.
struct ErrorCase {
    // Becomes the last part of the test's name, so it may hold only letters and digits and must be
    // unique in the list.
    const char* name;
    const char* text;
    // Counted from 1, with comments included. Where something is missing, there is no line of its
    // own to name, so it is the line of the section header: a [Device0] without Type at the top of
    // the file gives 1.
    int line;
    const char* problem; // a part of what is wrong
};

// GoogleTest finds this overload through the namespace of the type. Without it a failing case
// would be shown as the raw bytes of the struct, which are mostly pointers.
void PrintTo(const ErrorCase& c, std::ostream* os) {
    *os << c.name;
}

class SimBenchFileErrors : public SimBenchFile, public ::testing::WithParamInterface<ErrorCase> {};

// All cases get the same set of files, whether they use them or not, so a row in the list can
// refer to any of these names without a setup of its own.
TEST_P(SimBenchFileErrors, NameTheFileTheLineAndWhatIsWrong) {
    const ErrorCase& c = GetParam();
    // One byte more than the 256 of a 24C02, the smallest size that must be refused.
    Put("big.bin", std::string(257, '\0'));
    std::filesystem::create_directory(Dir() / "folder.bin");
    // One chip image by other names: a link, a hard link, and a linked folder.
    std::filesystem::create_directory(Dir() / "chips");
    // Has to come after the folder is made and before the hard link, which needs an existing file
    // to point to.
    Put("chips/a.bin", "chip");
    // A relative link target is resolved from the folder the link lies in, so this works whatever
    // the working directory is.
    std::filesystem::create_symlink("chips/a.bin", Dir() / "link.bin");
    std::filesystem::create_hard_link(Dir() / "chips" / "a.bin", Dir() / "hard.bin");
    std::filesystem::create_directory_symlink("chips", Dir() / "linked");
    const auto path = Put("bench.ini", c.text);
    try {
        LoadBenchFile(path);
        // Reached only if the load did not throw; without it a fault that is silently accepted
        // would pass the test.
        FAIL() << "no error for: " << c.text;
    } catch (const BenchFileError& e) {
        EXPECT_EQ(e.File(), path);
        EXPECT_EQ(e.Line(), c.line) << e.what();
        EXPECT_NE(e.Problem().find(c.problem), std::string::npos) << e.what();
        // Fixes the layout file:line: problem, which is built from the same three values the
        // accessors return.
        EXPECT_EQ(std::string(e.what()),
                  path.string() + ":" + std::to_string(c.line) + ": " + e.Problem());
    }
}

// Some rows need care. A 24C16 fills all eight addresses from A0 to AE, so it collides with a
// 24C02 at A8. LPT2 at 37A falls within the registers of LPT1 at 378. "chips/new.bin" does not
// exist yet, so only resolving its folder can show that "linked/new.bin" is the same file. In
// "LPT1=3\0018" the octal escape takes three digits at most, which leaves the byte 1 followed by
// the character 8.
INSTANTIATE_TEST_SUITE_P(
    Cases, SimBenchFileErrors,
    ::testing::Values(
        ErrorCase{"UnknownSection", "[Bench]\nLPT1=378\n[Benchh]\n", 3, "unknown section [Benchh]"},
        ErrorCase{"DeviceWithLeadingZero", "[Device00]\nType=24C02\n", 1, "unknown section"},
        ErrorCase{"RepeatedSection", "[Faults]\n[Bench]\n[faults]\n", 3, "second time"},
        ErrorCase{"UnknownKey", "; c\n[Bench]\nLPT5=378\n", 3, "unknown key 'LPT5' in [Bench]"},
        ErrorCase{"RepeatedKey", "[Bench]\nLPT1=378\nlpt1=278\n", 3, "second time"},
        ErrorCase{"KeyBeforeSection", "LPT1=378\n[Bench]\n", 1, "before any section"},
        ErrorCase{"NoKeyValue", "[Bench]\njunk\n", 2, "'junk' is no section"},
        ErrorCase{"PortNotHex", "[Bench]\nLPT1=37G\n", 2, "'37G' is not a hex number"},
        ErrorCase{"PortWithPrefix", "[Bench]\nLPT1=0x378\n", 2, "without a prefix"},
        ErrorCase{"PortTooLarge", "[Bench]\nLPT1=10000\n", 2, "up to FFFF"},
        ErrorCase{"PortsOverlap", "[Bench]\nLPT1=378\nLPT2=37A\n", 3,
                  "overlaps the registers of LPT1"},
        ErrorCase{"PortAccessTooLong", "[Bench]\nPortAccessNs=100001\n", 2,
                  "PortAccessNs=100001: outside 0 to 100000"},
        ErrorCase{"PortAccessNegative", "[Bench]\nLPT1=378\nPortAccessNs=-1\n", 3,
                  "outside 0 to 100000"},
        ErrorCase{"PortAccessWithAUnit", "[Bench]\nPortAccessNs=1us\n", 2,
                  "'1us' is not a valid integer value"},
        ErrorCase{"UnknownWiring", "[Bench]\nWiring=Velleman\n", 2,
                  "Philips Standard or Mir-Tronic"},
        ErrorCase{"WiringTwice", "[Bench]\nWiring=Mir-Tronic\n[Wiring]\n", 3,
                  "both give the wiring"},
        ErrorCase{"WiringKeyMissing",
                  "[Wiring]\n1=0\n2=8\n3=1\n4=1\n5=8\n6=0\n7=2\n9=0\n10=1\n11=4\n12=0\n13=0\n"
                  "14=0\n15=0\n",
                  1, "lacks key 8 (Scl Output bit)"},
        ErrorCase{"WiringBitOutOfRange", "[Wiring]\n1=0\n2=9\n", 3,
                  "Sda Output bit index is 0 to 8"},
        ErrorCase{"WiringUnknownKey", "[Wiring]\n16=0\n", 2, "keys are 1 to 15"},
        ErrorCase{"FaultNotASwitch", "[Faults]\nSdaLow=yes\n", 2, "give 0 (off) or 1 (on)"},
        ErrorCase{"StuckReadTooManyClocks", "[Faults]\nStuckRead=10\n", 2, "outside 0 to 9"},
        ErrorCase{"StuckReadNotANumber", "[Faults]\nStuckRead=all\n", 2,
                  "'all' is not a valid integer value"},
        ErrorCase{"DeviceGap", "[Device0]\nType=LM75\nAdr=90\n[Device2]\nType=LM75\nAdr=92\n", 4,
                  "follows no [Device1]"},
        ErrorCase{"DeviceWithoutType", "[Device0]\nAdr=A0\n", 1, "has no Type"},
        ErrorCase{"DefaultAddressTaken",
                  "[Device0]\nType=STRETCH\nAdr=20\n[Device1]\nType=STRETCH\n", 4,
                  "[Device1] at its default address 20: the STRETCH shares an address"},
        ErrorCase{"UnknownType", "[Device0]\nType=24C03\nAdr=A0\n", 2, "unknown type"},
        ErrorCase{"ReadAddress", "[Device0]\nType=24C02\nAdr=A1\n", 3, "read address"},
        ErrorCase{"AddressNotHex", "[Device0]\nType=24C02\nAdr=0xA0\n", 3, "not a hex number"},
        ErrorCase{"EepromOutsideA0ToAE", "[Device0]\nType=24C02\nAdr=B0\n", 3, "A0 to AE"},
        ErrorCase{"ExpanderOutsideItsRange", "[Device0]\nType=PCF8574\nAdr=70\n", 3, "40 to 4E"},
        ErrorCase{"SensorOutsideItsRange", "[Device0]\nType=LM75\nAdr=A0\n", 3, "90 to 9E"},
        ErrorCase{"BlockBitsSet", "[Device0]\nType=24C16\nAdr=A2\n", 3,
                  "give its first address A0"},
        ErrorCase{"SameAddress", "[Device0]\nType=LM75\nAdr=90\n[Device1]\nType=LM75\nAdr=90\n", 6,
                  "shares an address with the LM75 at 90 of [Device0]"},
        ErrorCase{"OverlappingBlocks",
                  "[Device0]\nType=24C02\nAdr=A8\n[Device1]\nType=24C16\nAdr=A0\n", 6,
                  "the 24C16 shares an address with the 24C02 at A8"},
        ErrorCase{"KeyForAnotherType", "[Device0]\nType=24C02\nAdr=A0\nPins=FF\n", 4,
                  "is for the PCF8574, not for a 24C02"},
        ErrorCase{"UnknownDeviceKey", "[Device0]\nType=24C02\nAdr=A0\nSize=256\n", 4,
                  "unknown key 'Size'"},
        ErrorCase{"WriteTimeNotANumber", "[Device0]\nType=24C02\nAdr=A0\nWriteTime=5ms\n", 4,
                  "'5ms' is not a valid integer value"},
        ErrorCase{"WriteTimeTooLong", "[Device0]\nType=24C02\nAdr=A0\nWriteTime=5000\n", 4,
                  "outside 0 to 1000"},
        ErrorCase{"WriteProtectNotASwitch", "[Device0]\nType=24C02\nAdr=A0\nWP=on\n", 4,
                  "give 0 (off) or 1 (on)"},
        ErrorCase{"WriteProtectOnlyForEeproms", "[Device0]\nType=LM75\nAdr=90\nWP=1\n", 4,
                  "key 'WP' is for EEPROMs, not for a LM75"},
        ErrorCase{"NakFromPastTheChip", "[Device0]\nType=24C02\nAdr=A0\nNakFrom=100\n", 4,
                  "NakFrom=0100 is past the end of a 24C02 (256 bytes, 0000 to 00FF)"},
        ErrorCase{"NakFromNotHex", "[Device0]\nType=24C02\nAdr=A0\nNakFrom=0x80\n", 4,
                  "not a hex number"},
        ErrorCase{"NakFromOnlyForEeproms", "[Device0]\nType=LM75\nAdr=90\nNakFrom=0\n", 4,
                  "key 'NakFrom' is for EEPROMs, not for a LM75"},
        ErrorCase{"TempNotANumber", "[Device0]\nType=LM75\nAdr=90\nTemp=warm\n", 4,
                  "not a temperature"},
        ErrorCase{"TempTooHot", "[Device0]\nType=LM75\nAdr=90\nTemp=130\n", 4, "-55 to 125"},
        ErrorCase{"TempWithComma", "[Device0]\nType=LM75\nAdr=90\nTemp=25,5\n", 4,
                  "not a temperature"},
        ErrorCase{"SharedImage",
                  "[Device0]\nType=24C02\nAdr=A0\nImage=x.bin\n"
                  "[Device1]\nType=24C02\nAdr=A2\nImage=./x.bin\n",
                  8, "the image of [Device0] already"},
        ErrorCase{"SharedImageThroughALink",
                  "[Device0]\nType=24C02\nAdr=A0\nImage=chips/a.bin\n"
                  "[Device1]\nType=24C02\nAdr=A2\nImage=link.bin\n",
                  8, "Image=link.bin: the image of [Device0] already"},
        ErrorCase{"SharedImageThroughAHardLink",
                  "[Device0]\nType=24C02\nAdr=A0\nImage=hard.bin\n"
                  "[Device1]\nType=24C02\nAdr=A2\nImage=chips/a.bin\n",
                  8, "Image=chips/a.bin: the image of [Device0] already"},
        ErrorCase{"SharedImageNotMadeYetThroughALinkedFolder",
                  "[Device0]\nType=24C02\nAdr=A0\nImage=chips/new.bin\n"
                  "[Device1]\nType=24C02\nAdr=A2\nImage=linked/new.bin\n",
                  8, "Image=linked/new.bin: the image of [Device0] already"},
        ErrorCase{"SharedImageAmongThree",
                  "[Device0]\nType=24C02\nAdr=A0\nImage=one.bin\n"
                  "[Device1]\nType=24C02\nAdr=A2\nImage=two.bin\n"
                  "[Device2]\nType=24C02\nAdr=A4\nImage=sub/../two.bin\n",
                  12, "Image=sub/../two.bin: the image of [Device1] already"},
        ErrorCase{"ImageIsTheBenchFile", "[Device0]\nType=24C02\nAdr=A0\nImage=bench.ini\n", 4,
                  "Image=bench.ini: is the bench file itself"},
        ErrorCase{"ImageIsTheBenchFileThroughALinkedFolder",
                  "[Device0]\nType=24C02\nAdr=A0\nImage=linked/../bench.ini\n", 4,
                  "Image=linked/../bench.ini: is the bench file itself"},
        ErrorCase{"HoldNegative", "[Device0]\nType=STRETCH\nAdr=20\nHoldUs=-1\n", 4,
                  "outside 0 to 1000000"},
        ErrorCase{"EmptyImage", "[Device0]\nType=24C02\nAdr=A0\nImage=\n", 4, "names no file"},
        ErrorCase{"ImageLargerThanChip", "[Device0]\nType=24C02\nAdr=A0\nImage=big.bin\n", 4,
                  "257 bytes, more than the 256 of a 24C02"},
        ErrorCase{"ImageIsAFolder", "[Device0]\nType=24C02\nAdr=A0\nImage=folder.bin\n", 4,
                  "Image=folder.bin: is a folder, not an image file"},
        ErrorCase{"BinaryBytesAreShownAsHex", "[Bench]\nLPT1=3\0018\n", 2,
                  "LPT1=3\\x018: '3\\x018' is not a hex number"},
        ErrorCase{"ByteOrderMarkInsideTheFile", "[Bench]\n\xEF\xBB\xBF[Faults]\n", 2,
                  "is no section"}),
    [](const auto& info) { return std::string(info.param.name); });

// The counterpart of the shared image cases: the comparison must use the whole path and not just
// the file name. Neither folder exists, which also shows that loading accepts an image that has
// not been made yet.
TEST_F(SimBenchFile, ImagesOfOneNameInTwoFoldersAreTwoChips) {
    const BenchConfig config =
        LoadBenchFile(Put("bench.ini", "[Device0]\nType=24C02\nAdr=A0\nImage=one/a.bin\n"
                                       "[Device1]\nType=24C02\nAdr=A2\nImage=two/a.bin\n"));
    ASSERT_EQ(config.devices.size(), 2u);
    EXPECT_EQ(config.devices[1].image, Dir() / "two" / "a.bin");
}

TEST_F(SimBenchFile, AMissingBenchFileIsAnErrorOfTheWholeFile) {
    const auto path = Dir() / "none.ini";
    try {
        LoadBenchFile(path);
        FAIL();
    } catch (const BenchFileError& e) {
        EXPECT_EQ(e.Line(), 0);
        // rfind with position 0 can match only at the start, so this tests for a prefix and leaves
        // the rest of the message open.
        EXPECT_EQ(std::string(e.what()).rfind(path.string() + ": cannot read the bench file", 0),
                  0u)
            << e.what();
    }
}

// The path itself opens no differently to a caller than a file's would, so the kind of the path
// has to be told in the message.
TEST_F(SimBenchFile, AFolderGivenAsTheBenchFileIsAnErrorOfTheWholeFile) {
    // Reading a folder yields no text, which must not pass for an empty bench.
    try {
        LoadBenchFile(Dir());
        FAIL();
    } catch (const BenchFileError& e) {
        EXPECT_EQ(e.Line(), 0);
        EXPECT_EQ(std::string(e.what()), Dir().string() + ": is a folder, not a bench file");
    }
}

TEST_F(SimBenchFile, AZeroByteInTheFileDoesNotCutTheMessageShort) {
    // A binary file given by mistake: the message must still show the whole line.
    try {
        // The length is given because a string made from the bare literal would end at the zero
        // byte. It is 8 for "[Bench]" and its line end, plus 6 for a, b, zero, c, 7F and the line
        // end.
        ParseBenchText(std::string("[Bench]\nab\0c\x7F\n", 14), "b.ini");
        FAIL();
    } catch (const BenchFileError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "b.ini:2: 'ab\\x00c\\x7F' is no section, key=value or comment");
    }
}

// The mark is dropped only at the very start; further down it makes its line invalid, as the case
// ByteOrderMarkInsideTheFile shows. The "\r\n" ends must not reach the values either, or 278 would
// be no hex number.
TEST_F(SimBenchFile, AByteOrderMarkAtTheStartIsNoPartOfTheFirstLine) {
    // Editors on Windows put one in front of a file saved as UTF-8.
    const BenchConfig config = LoadBenchFile(
        Put("bom.ini", "\xEF\xBB\xBF[Bench]\r\nLPT1=278\r\n[Device0]\r\nType=LM75\r\n"));
    EXPECT_EQ(config.lptBase, (std::array<std::uint16_t, 4>{0x278, 0, 0, 0}));
    ASSERT_EQ(config.devices.size(), 1u);
    EXPECT_EQ(config.devices[0].type, "LM75");
}

TEST_F(SimBenchFile, ImageIsReadAtStartAndWrittenBackWhenTheChipChanged) {
    Put("chip.bin", std::string("\x11\x22\x33", 3));
    const auto bench = Put("bench.ini", "[Device0]\nType=24C02\nAdr=A0\nImage=chip.bin\n"
                                        "[Device1]\nType=24C04\nAdr=A4\nImage=untouched.bin\n");
    // Declared outside the block because the first bench uses it up to its destructor and the
    // second bench takes it over.
    ManualBenchClock clock;
    {
        // The inner block ends this bench's life before the second one is built, so that the
        // destructor's write-back is on the disk when the images are read again.
        Bench first(LoadBenchFile(bench), &clock);
        const Eeprom& chip = *first.EepromAt(0xA0);
        EXPECT_EQ(chip.Memory()[0], 0x11);
        EXPECT_EQ(chip.Memory()[2], 0x33);
        EXPECT_EQ(chip.Memory()[3], 0xFF); // a short image fills the start
        test::TestMaster master(first, clock);
        // The first byte is the address within the chip and the second the data, so AB lands at
        // 10.
        EXPECT_TRUE(master.Write(0xA0, {0x10, 0xAB}));
        // A 24C02 does not acknowledge while its write cycle runs, and the same chip is written
        // again below, so time is moved on first.
        clock.AdvanceMs(5);
        first.Flush();
        // The file had 3 bytes, but the whole chip is written back: the 3 old bytes, the new one
        // at 10, and FF everywhere else.
        Bytes expected(256, 0xFF);
        expected[0] = 0x11;
        expected[1] = 0x22;
        expected[2] = 0x33;
        expected[0x10] = 0xAB;
        EXPECT_EQ(Get("chip.bin"), expected);
        EXPECT_FALSE(std::filesystem::exists(Dir() / "untouched.bin")); // nothing changed there

        // Flushing again writes nothing new; a later change is written by the destructor. The
        // image removed meanwhile (as kestrin-cli bench reset removes it) is an erased chip:
        // the bench keeps only the byte it wrote since.
        std::filesystem::remove(Dir() / "chip.bin");
        // The chip is unchanged since the last flush, so the removed file must not come back.
        first.Flush();
        EXPECT_FALSE(std::filesystem::exists(Dir() / "chip.bin"));
        EXPECT_TRUE(master.Write(0xA0, {0x11, 0xCD}));
    }
    Bench second(LoadBenchFile(bench), &clock);
    // AB was written before the image was removed and must not return with the later change; only
    // CD at 11 belongs to the new image.
    EXPECT_EQ(second.EepromAt(0xA0)->Memory()[0x10], 0xFF);
    EXPECT_EQ(second.EepromAt(0xA0)->Memory()[0x00], 0xFF);
    EXPECT_EQ(second.EepromAt(0xA0)->Memory()[0x11], 0xCD);
    EXPECT_EQ(second.EepromAt(0xA4)->Memory()[0], 0xFF);
}

// The chip whose write fails is listed first on purpose: the second image can reach the disk only
// if the flush goes on after the failure and throws at the end.
TEST_F(SimBenchFile, AnImageThatCannotBeWrittenKeepsNoOtherImageFromBeingWritten) {
    const auto bench = Put("bench.ini", "[Device0]\nType=24C02\nAdr=A0\nImage=gone/a0.bin\n"
                                        "[Device1]\nType=24C02\nAdr=A2\nImage=a2.bin\n");
    ManualBenchClock clock;
    Bench twoChips(LoadBenchFile(bench), &clock);
    test::TestMaster master(twoChips, clock);
    EXPECT_TRUE(master.Write(0xA0, {0x00, 0x11}));
    EXPECT_TRUE(master.Write(0xA2, {0x00, 0x22}));
    try {
        twoChips.Flush();
        FAIL() << "no error for an image in a missing folder";
    } catch (const BenchFileError& e) {
        // The error names the image file that failed, not the bench file.
        EXPECT_EQ(e.File(), Dir() / "gone" / "a0.bin") << e.what();
    }
    const Bytes written = Get("a2.bin");
    ASSERT_EQ(written.size(), 256u);
    EXPECT_EQ(written[0], 0x22);
    EXPECT_FALSE(twoChips.EepromAt(0xA2)->Dirty());
    EXPECT_TRUE(twoChips.EepromAt(0xA0)->Dirty()); // still owed: the next Flush tries again
    // Takes away the cause of the failure, so the second flush can write the image still owed
    // without another change to the chip.
    std::filesystem::create_directory(Dir() / "gone");
    twoChips.Flush();
    // at() throws if the file is still missing or empty, where [] would read past the end.
    EXPECT_EQ(Get("gone/a0.bin").at(0), 0x11);
}

// An image that cannot be written back: the flush fails naming the file and the system's
// reason, and the image on the disk is the old one, whole (a 24C128's 16 KiB).
struct ImageFault {
    const char* name;
    // Gets the path of the image and runs before the bench is loaded, so what it sets up must
    // still let the image be read.
    std::function<void(const std::filesystem::path&)> prepare;
    // Gets the flush as a function and has to call it; if it does not, the problem stays empty and
    // the test fails.
    std::function<void(const std::function<void()>&)> around;
    // The exact end of the message, compared in full and not searched for.
    std::string reason;
};

void PrintTo(const ImageFault& c, std::ostream* os) {
    *os << c.name;
}

class ImageWriteBack : public SimBenchFile, public ::testing::WithParamInterface<ImageFault> {};

TEST_P(ImageWriteBack, FailsLoudlyAndKeepsTheOldImage) {
    // 16384 bytes of one value, the full size of a 24C128. A write that broke off halfway would
    // leave a shorter or mixed file, which the comparison below detects.
    const std::string old(16384, '\x42');
    const auto image = Put("a0.bin", old);
    const auto bench = Put("bench.ini", "[Device0]\nType=24C128\nAdr=A0\nImage=a0.bin\n");
    GetParam().prepare(image);
    // Taken after the preparation and before the flush, so a temporary file left behind by the
    // failed write shows up as an extra name.
    const auto names = testing::NamesIn(Dir());
    ManualBenchClock clock;
    Bench chips(LoadBenchFile(bench), &clock);
    test::TestMaster master(chips, clock);
    // A 24C128 takes two address bytes, so this puts 99 at 0000, where the image has 42. The byte
    // must differ from the old one for the image on the disk to prove that nothing was written.
    EXPECT_TRUE(master.Write(0xA0, {0x00, 0x00, 0x99}));
    clock.AdvanceMs(5);
    std::string problem;
    // The error is caught inside the function handed over, so it never passes through the code
    // that sets and lifts the limit. The text is kept outside for the checks afterwards.
    GetParam().around([&] {
        try {
            chips.Flush();
        } catch (const BenchFileError& e) {
            EXPECT_EQ(e.File(), image);
            problem = e.Problem();
        }
    });
    // Also fails if the flush threw nothing, since the problem is then still empty.
    EXPECT_EQ(problem, "cannot write the image file: " + GetParam().reason);
    EXPECT_EQ(testing::ReadBytes(image), old);
    EXPECT_EQ(testing::NamesIn(Dir()), names);
    EXPECT_TRUE(chips.EepromAt(0xA0)->Dirty()); // still owed to the file
    ::chmod(image.c_str(), 0644);               // lets the destructor's write-back succeed
}

INSTANTIATE_TEST_SUITE_P(
    SimBenchFile, ImageWriteBack,
    ::testing::Values(
        ImageFault{"FullDisk", [](const std::filesystem::path&) {},
                   [](const std::function<void()>& flush) {
                       // 1024 bytes is far below the 16384 of the image, so the write breaks off
                       // partway and the system reports EFBIG.
                       ASSERT_TRUE(testing::WithFileSizeLimit(1024, flush));
                   },
                   std::strerror(EFBIG)},
        ImageFault{"ReadOnlyImage",
                   [](const std::filesystem::path& image) { ::chmod(image.c_str(), 0444); },
                   [](const std::function<void()>& flush) { flush(); }, platform::kReadOnlyReason}),
    [](const auto& info) { return std::string(info.param.name); });

// Loading a bench file checks the image size too, but the file can change between that and
// building the bench. A config made in code skips the first check, so the one in the constructor
// is tested alone.
TEST_F(SimBenchFile, AnImageThatGrewTooLargeBeforeTheBenchIsBuiltIsRefused) {
    DeviceConfig chip = MakeDevice("24C01", 0xA0);
    // A 24C01 holds 128 bytes, so this is one too many.
    chip.image = Put("grown.bin", std::string(129, 'x'));
    BenchConfig config;
    config.devices = {chip};
    try {
        Bench bench(config);
        FAIL();
    } catch (const BenchFileError& e) {
        EXPECT_EQ(e.File(), chip.image);
        EXPECT_NE(e.Problem().find("129 bytes, more than the chip's 128"), std::string::npos)
            << e.what();
    }
}

TEST(SimBenchConfig, ABadConfigBuiltInCodeIsRefused) {
    BenchConfig clash;
    // The 24C16 answers from A0 up to and including AE, so the last of its eight addresses is the
    // one taken twice.
    clash.devices = {MakeDevice("24C16", 0xA0), MakeDevice("24C02", 0xAE)};
    // The braces matter: Bench(clash) as a statement would declare a new variable named clash
    // instead of building a bench from the config. The exception is std::invalid_argument because
    // a config from code has no file or line to name.
    EXPECT_THROW(Bench{clash}, std::invalid_argument);
    BenchConfig unknown;
    // MakeDevice is called outside the EXPECT_THROW, so it has to accept an unknown type; refusing
    // it is left to the constructor of the bench.
    unknown.devices = {MakeDevice("93C46", 0xA0)};
    EXPECT_THROW(Bench{unknown}, std::invalid_argument);
}

} // namespace
} // namespace kestrin::sim
