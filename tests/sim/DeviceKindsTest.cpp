// The table of device kinds: every row is reachable from a bench file, sits where its row says,
// and each key of one kind is refused by the others with the name of its owner.
#include "sim/DeviceKinds.h"
#include "sim/Bench.h"
#include "sim/BenchFile.h"
#include "sim/EepromModels.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace kestrin::sim {
namespace {

// Every Type= name a bench file may give: each EEPROM of the catalogue and each other row.
std::vector<std::string> EveryTypeName() {
    std::vector<std::string> names;
    for (const EepromModel& model : EepromModels())
        names.emplace_back(model.name);
    for (const DeviceKind& kind : DeviceKinds().subspan(1))
        names.emplace_back(kind.name);
    return names;
}

TEST(SimDeviceKinds, EveryTypeBuildsAtItsDefaultAddressFromABenchFile) {
    for (const std::string& type : EveryTypeName()) {
        const DeviceKind* kind = FindDeviceKind(type);
        ASSERT_NE(kind, nullptr) << type;
        EXPECT_GE(kind->defaultAdr, kind->firstAdr) << type;
        EXPECT_LE(kind->defaultAdr, kind->lastAdr) << type;
        // Lower case, no Adr=: the file reader finds the row and takes its default address.
        std::string lower = type;
        for (char& c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const BenchConfig config = ParseBenchText("[Device0]\nType=" + lower + "\n", "k.ini");
        ASSERT_EQ(config.devices.size(), 1u) << type;
        EXPECT_EQ(config.devices[0].type, type);
        EXPECT_EQ(config.devices[0].adr, kind->defaultAdr) << type;
        Bench bench(config);
        BusDevice* device = bench.DeviceAt(kind->defaultAdr);
        ASSERT_NE(device, nullptr) << type;
        EXPECT_EQ(device->Describe().rfind(type + " at ", 0), 0u) << device->Describe();
    }
}

TEST(SimDeviceKinds, AnAddressOutsideTheRowsRangeIsRefusedWithTheRange) {
    for (const DeviceKind& kind : DeviceKinds()) {
        if (kind.lastAdr >= 0xFE) continue; // a kind that may sit anywhere has no outside
        const std::string type = kind.name == DeviceKinds().front().name
                                     ? std::string(EepromModels().front().name)
                                     : std::string(kind.name);
        DeviceConfig device = MakeDevice(type, static_cast<std::uint8_t>(kind.lastAdr + 2));
        const std::string problem = CheckDevice(device);
        EXPECT_NE(problem.find("answers only at"), std::string::npos) << type << ": " << problem;
    }
}

TEST(SimDeviceKinds, AKeyOfAnotherKindNamesWhomItIsFor) {
    for (const DeviceKind& owner : DeviceKinds()) {
        for (const DeviceKey& key : owner.keys) {
            for (const std::string& type : EveryTypeName()) {
                if (FindDeviceKind(type) == &owner) continue;
                const std::string text =
                    "[Device0]\nType=" + type + "\n" + std::string(key.name) + "=1\n";
                try {
                    ParseBenchText(text, "k.ini");
                    ADD_FAILURE() << "no error for: " << text;
                } catch (const BenchFileError& e) {
                    EXPECT_EQ(e.Line(), 3) << e.what();
                    EXPECT_EQ(e.Problem(), "key '" + std::string(key.name) + "' is for " +
                                               std::string(owner.keysFor) + ", not for a " + type);
                }
            }
        }
    }
}

TEST(SimDeviceKinds, AnUnknownTypeNamesTheFileTheLineAndEveryKnownType) {
    try {
        ParseBenchText("[Device0]\nAdr=20\nType=HT16K33\n", "bench.ini");
        FAIL() << "an unknown type was taken";
    } catch (const BenchFileError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("bench.ini:3: Type=HT16K33: unknown type; give ", 0),
                  0u)
            << e.what();
        for (const std::string& type : EveryTypeName())
            EXPECT_NE(e.Problem().find(type), std::string::npos) << type;
    }
    // Built from a config instead of a file, the bench refuses it too rather than guess a kind.
    BenchConfig config;
    config.devices = {MakeDevice("HT16K33", 0x20)};
    EXPECT_THROW(Bench{config}, std::invalid_argument);
}

} // namespace
} // namespace kestrin::sim
