/*
 * Turns the text of a bench file into a checked BenchConfig, or throws at the first problem found.
 * The work goes in two stages: Split sorts the lines into sections held by the Reader, then Read
 * interprets the ports, faults, wiring and devices in that fixed order, whatever their order in
 * the file. Entries keep their line numbers, so errors found in the second stage can still point
 * at the right line. Checks across devices, for shared images and addresses, run as each device
 * joins the list.
 */
#include "sim/BenchFile.h"

#include "sim/BenchValue.h"
#include "sim/DeviceKinds.h"
#include "sim/StuckRead.h"

#include "platform/Conversion.h"
#include "platform/IniFile.h"
#include "platform/SameFile.h"
#include "platform/SmallFile.h"
#include "platform/WiringTable.h"

#include <map>
#include <optional>

namespace kestrin::sim {

namespace {

using platform::IniLine;
using platform::SameName;

// One section as written, with its entries in file order and the line of its heading for errors
// about the section as a whole. Find gives null for an absent key, and its pointer holds only
// while no entry is added.
struct Section {
    std::string name;
    int line = 0;
    std::vector<BenchValue> entries;

    const BenchValue* Find(std::string_view key) const {
        for (const BenchValue& e : entries) {
            if (SameName(e.Key(), key)) return &e;
        }
        return nullptr;
    }
};

// The fifteen wiring keys in profile order: rows SDA out, SDA in, SCL out, SCL in, charge
// pump; columns address, bit, inversion.
constexpr std::array<const char*, platform::kWiringRowCount> kWiringRowNames{
    "Sda Output", "Sda Input", "Scl Output", "Scl Input", "Charge pump"};
constexpr std::array<const char*, 3> kWiringColumns{"address", "bit", "inversion"};
// The highest index allowed in each column, in the order of kWiringColumns; the lowest is 0.
constexpr std::array<int, 3> kWiringMaxIndex{2, 8, 1};

// Control bytes of a file given by mistake (a zero byte would end the message early) are
// shown as \xNN, so the message reads as one clean line.
class Reader {
  public:
    explicit Reader(std::filesystem::path file) : file_(std::move(file)) {}

    BenchConfig Read(std::string_view text);

  private:
    [[noreturn]] void Fail(int line, const std::string& problem) const {
        throw BenchFileError(file_, line, platform::PrintableText(problem));
    }

    void Split(std::string_view text);
    void ReadBench(const Section& s, BenchConfig& config);
    void ReadFaults(const Section& s, BenchConfig& config);
    void ReadWiring(const Section& s, BenchConfig& config);
    DeviceConfig ReadDevice(const Section& s);

    std::filesystem::path file_;
    // An optional tells a section that is absent from one that is present but empty, which matters
    // for [Wiring]: an empty one is an error, an absent one keeps the default map.
    std::optional<Section> bench_, faults_, wiring_;
    // Ordered by device number, so the device sections may stand in any order in the file and are
    // still read from 0 upwards.
    std::map<int, Section> devices_;
};

// Collects the sections without interpreting their values. `current` points at the section that
// takes the next key; it stays valid as more sections arrive, since the optionals are members and
// a map does not move its elements.
void Reader::Split(std::string_view text) {
    Section* current = nullptr;
    for (const IniLine& line : platform::ParseIni(text)) {
        switch (line.kind) {
        case IniLine::Kind::Blank:
        case IniLine::Kind::Comment:
            break;
        case IniLine::Kind::Invalid:
            Fail(line.number, "'" + line.text + "' is no section, key=value or comment");
        case IniLine::Kind::Section: {
            std::optional<Section>* slot = nullptr;
            if (SameName(line.section, "Bench")) slot = &bench_;
            if (SameName(line.section, "Faults")) slot = &faults_;
            if (SameName(line.section, "Wiring")) slot = &wiring_;
            if (slot != nullptr) {
                // A repeated section is refused rather than merged, as emplace would discard the
                // entries already collected.
                if (slot->has_value()) {
                    Fail(line.number, "section [" + line.section + "] appears a second time");
                }
                slot->emplace(Section{line.section, line.number, {}});
                current = &**slot;
                break;
            }
            // Device0, Device1, ...: the number in decimal without leading zeros.
            const std::string& name = line.section;
            const std::string digits = name.size() > 6 ? name.substr(6) : "";
            // "device12" passes and gives 12; "Device", "Device01" and "Device1x" do not. At most
            // four digits keeps std::stoi within range, and barring leading zeros leaves one
            // spelling for each number, apart from case.
            const bool numbered = name.size() > 6 && SameName(name.substr(0, 6), "Device") &&
                                  digits.find_first_not_of("0123456789") == std::string::npos &&
                                  (digits == "0" || digits[0] != '0') && digits.size() <= 4;
            if (!numbered) Fail(line.number, "unknown section [" + name + "]");
            const int n = std::stoi(digits);
            if (devices_.count(n))
                Fail(line.number, "section [" + name + "] appears a second time");
            current = &(devices_[n] = Section{name, line.number, {}});
            break;
        }
        case IniLine::Kind::Value:
            if (current == nullptr) {
                Fail(line.number, "key '" + line.key + "' stands before any section");
            }
            // With repeats refused here, a later Find returns the only entry of that name, and no
            // reader has to decide which of two values wins.
            if (current->Find(line.key)) {
                Fail(line.number,
                     "key '" + line.key + "' appears a second time in [" + current->name + "]");
            }
            current->entries.emplace_back(file_, line.key, line.value, line.number);
            break;
        }
    }
}

// Runs over the entries twice: the first pass clears the default ports if an LPT key occurs, the
// second stores the values. In a single pass, clearing at a later LPT key would wipe a port
// already stored. With LPT2=278 alone, the result is {0, 278, 0, 0}.
void Reader::ReadBench(const Section& s, BenchConfig& config) {
    // Once any LPT key is given, the ports are exactly those given; without one, the default
    // LPT1 stays, so a file that only lists devices still has a port to reach them.
    for (const BenchValue& e : s.entries) {
        for (int n = 1; n <= 4; ++n) {
            if (SameName(e.Key(), "LPT" + std::to_string(n))) config.lptBase = {0, 0, 0, 0};
        }
    }
    for (const BenchValue& e : s.entries) {
        bool known = false;
        for (int n = 0; n < 4; ++n) {
            if (SameName(e.Key(), "LPT" + std::to_string(n + 1))) {
                known = true;
                const auto base = static_cast<std::size_t>(n);
                // An empty value means no port, like 0; it is handled here because Hex refuses
                // empty text.
                config.lptBase[base] =
                    e.Text().empty() ? 0 : static_cast<std::uint16_t>(e.Hex(0xFFFF));
            }
        }
        if (SameName(e.Key(), "Wiring")) {
            known = true;
            // Map and name are set together, so the summary does not name a wiring other than the
            // one in use.
            if (const auto builtIn = platform::BuiltInWiringNamed(e.Text())) {
                config.wiring = builtIn->map;
                config.wiringName = builtIn->name;
            } else {
                Fail(e.Line(), "Wiring=" + e.Text() + ": give " + platform::kPhilipsStandardName +
                                   " or " + platform::kMirTronicName +
                                   ", or a [Wiring] section for any other map");
            }
        }
        if (SameName(e.Key(), "PortAccessNs")) {
            known = true;
            config.portAccessNs = e.Decimal(0, kMaxPortAccessNs);
        }
        if (!known) Fail(e.Line(), "unknown key '" + e.Key() + "' in [" + s.name + "]");
    }
    // Ports are compared once all keys are in, since LPT2 may stand before LPT1. The error goes to
    // the port with the higher number, even if its line comes first.
    for (std::size_t n = 0; n < 4; ++n) {
        const int clash = FindPortClash(config.lptBase, n);
        if (clash < 0) continue;
        const BenchValue* e = s.Find("LPT" + std::to_string(n + 1));
        Fail(e ? e->Line() : s.line,
             "LPT" + std::to_string(n + 1) + " at " + platform::IntToHex(config.lptBase[n], 4) +
                 " overlaps the registers of LPT" + std::to_string(clash + 1) + " at " +
                 platform::IntToHex(config.lptBase[static_cast<std::size_t>(clash)], 4));
    }
}

// A key that is left out keeps its default, so an empty [Faults] section is valid and sets no
// fault.
void Reader::ReadFaults(const Section& s, BenchConfig& config) {
    for (const BenchValue& e : s.entries) {
        if (SameName(e.Key(), "SdaLow")) {
            config.sdaLowFault = e.Switch();
        } else if (SameName(e.Key(), "SclLow")) {
            config.sclLowFault = e.Switch();
        } else if (SameName(e.Key(), "StuckRead")) {
            config.stuckReadClocks = e.Decimal(0, StuckRead::kMaxClocks);
        } else {
            Fail(e.Line(), "unknown key '" + e.Key() + "' in [" + s.name + "]");
        }
    }
}

void Reader::ReadWiring(const Section& s, BenchConfig& config) {
    // Looks at the collected section instead of the config, where a named wiring could not be told
    // from the default. The order of the two sections in the file makes no difference.
    if (bench_ && bench_->Find("Wiring")) {
        Fail(s.line, "[Wiring] and the Wiring key of [Bench] both give the wiring; keep one");
    }
    platform::WiringSelectors index{};
    std::array<bool, platform::kWiringKeyCount> seen{};
    for (const BenchValue& e : s.entries) {
        int key = 0;
        for (int k = 1; k <= platform::kWiringKeyCount; ++k) {
            // Compared as text, so only the plain spelling counts: "01" or "+1" is an unknown key,
            // not key 1.
            if (e.Key() == std::to_string(k)) key = k;
        }
        if (key == 0) {
            Fail(e.Line(), "unknown key '" + e.Key() + "' in [" + s.name + "] (keys are 1 to 15)");
        }
        // Keys run along the rows, three columns to a row. Key 8 has column 7 % 3 = 1 and row 7 /
        // 3 = 2, so it is the "Scl Output bit" and takes an index from 0 to 8.
        const int column = (key - 1) % 3;
        const std::string what =
            std::string(kWiringRowNames[static_cast<std::size_t>((key - 1) / 3)]) + " " +
            kWiringColumns[static_cast<std::size_t>(column)];
        const auto value = platform::TryStrToInt(e.Text());
        const int max = kWiringMaxIndex[static_cast<std::size_t>(column)];
        if (!value || *value < 0 || *value > max) {
            Fail(e.Line(), e.Key() + "=" + e.Text() + ": the " + what + " index is 0 to " +
                               std::to_string(max));
        }
        index[static_cast<std::size_t>(key - 1)] = *value;
        seen[static_cast<std::size_t>(key - 1)] = true;
    }
    // All keys must be given before the map is decoded; one left out would otherwise count as
    // index 0, which is a valid choice and would go unnoticed.
    for (int k = 1; k <= platform::kWiringKeyCount; ++k) {
        if (!seen[static_cast<std::size_t>(k - 1)]) {
            Fail(s.line, "[" + s.name + "] lacks key " + std::to_string(k) + " (" +
                             kWiringRowNames[static_cast<std::size_t>((k - 1) / 3)] + " " +
                             kWiringColumns[static_cast<std::size_t>((k - 1) % 3)] + ")");
        }
    }
    config.wiring = platform::DecodeWiring(index);
    // A map that works like a built-in one goes by its name.
    const auto builtIn = platform::BuiltInWiringOf(config.wiring);
    config.wiringName = builtIn ? builtIn->name : "";
}

// Type is found first because it decides the default address and which other keys are allowed. The
// remaining keys then fill the device in file order, and the finished device is checked as a
// whole.
DeviceConfig Reader::ReadDevice(const Section& s) {
    DeviceConfig device;
    const BenchValue* type = s.Find("Type");
    if (type == nullptr) Fail(s.line, "[" + s.name + "] has no Type");
    device.type = CanonicalDeviceType(type->Text());
    const DeviceKind* kind = FindDeviceKind(device.type);
    // The error quotes the type as the file has it, since CanonicalDeviceType gives empty text for
    // an unknown one.
    if (kind == nullptr)
        type->Fail("Type=" + type->Text() + ": unknown type; give " + DeviceTypeList());
    const BenchValue* adr = s.Find("Adr");
    device.adr = adr ? static_cast<std::uint8_t>(adr->Hex(0xFF)) : kind->defaultAdr;
    // Errors about the address point at its key, or at the section when the default applies.
    const int adrLine = adr ? adr->Line() : s.line;
    const std::string adrText =
        adr ? "Adr=" + adr->Text() : "[" + s.name + "] at " + platform::IntToHex(device.adr, 2);

    for (const BenchValue& e : s.entries) {
        // Both were read above, wherever they stand in the section, so they are not looked up
        // among the kind's own keys.
        if (SameName(e.Key(), "Type") || SameName(e.Key(), "Adr")) continue;
        if (const DeviceKey* key = FindDeviceKey(*kind, e.Key())) {
            // The kind's table entry knows how to read the value and which field it fills, so a
            // new key needs no change in this loop.
            key->read(e, device);
            continue;
        }
        // Reached only when the device's own kind lacks the key. A key known to some other kind
        // gets a message saying where it belongs; a misspelt one falls through to the general
        // error below.
        for (const DeviceKind& other : DeviceKinds()) {
            if (FindDeviceKey(other, e.Key())) {
                e.Fail("key '" + e.Key() + "' is for " + std::string(other.keysFor) +
                       ", not for a " + device.type);
            }
        }
        e.Fail("unknown key '" + e.Key() + "' in [" + s.name + "]");
    }
    // Waits until all keys are read, so the check sees final values and not defaults that a later
    // line replaces. Whatever it finds is reported at the address line, even if the problem lies
    // in another setting.
    if (const std::string problem = CheckDevice(device); !problem.empty()) {
        Fail(adrLine, adrText + ": " + problem);
    }
    return device;
}

BenchConfig Reader::Read(std::string_view text) {
    // A UTF-8 byte order mark, as some editors write one, is no part of the first line.
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
    // The whole text is split before any value is read, so a malformed line near the end is
    // reported ahead of a bad value near the top.
    Split(text);
    BenchConfig config;
    config.devices.clear();
    if (bench_) ReadBench(*bench_, config);
    if (faults_) ReadFaults(*faults_, config);
    if (wiring_) ReadWiring(*wiring_, config);

    // The map yields rising numbers, so the first mismatch is a gap: with Device0 and Device2, the
    // error falls on Device2 and names Device1 as missing. Without gaps, a device's position in
    // config.devices equals its section number, which lets the errors below print an index as
    // [DeviceN].
    int expected = 0;
    for (const auto& [n, section] : devices_) {
        if (n != expected) {
            Fail(section.line, "[" + section.name + "] follows no [Device" +
                                   std::to_string(expected) +
                                   "]; devices are numbered from 0 without gaps");
        }
        ++expected;
        config.devices.push_back(ReadDevice(section));
        const std::size_t index = config.devices.size() - 1;
        const DeviceConfig& added = config.devices[index];
        // However the path is spelt (a link, "..", a hard link), one file is one chip's: two
        // chips on one image would write over each other, and a bench file as an image would
        // be overwritten by the chip.
        if (!added.image.empty()) {
            // The dereference relies on the image being empty by default and filled only by the
            // Image key; a second way to set it would need a null check here.
            const BenchValue& image = *section.Find("Image");
            if (platform::SameFile(added.image, file_))
                Fail(image.Line(), "Image=" + image.Text() + ": is the bench file itself");
            for (std::size_t j = 0; j < index; ++j) {
                if (platform::SameFile(config.devices[j].image, added.image)) {
                    Fail(image.Line(), "Image=" + image.Text() + ": the image of [Device" +
                                           std::to_string(j) + "] already");
                }
            }
        }
        // The new device is already in the list, and only those before it are compared. A 24C16 at
        // A0 answers A0 to AE, so a 24C02 at A4 after it clashes although the two Adr values
        // differ.
        const int clash = FindAddressClash(config.devices, index);
        if (clash >= 0) {
            const BenchValue* adr = section.Find("Adr");
            const DeviceConfig& other = config.devices[static_cast<std::size_t>(clash)];
            const std::string what = adr ? "Adr=" + adr->Text()
                                         : "[" + section.name + "] at its default address " +
                                               platform::IntToHex(added.adr, 2);
            Fail(adr ? adr->Line() : section.line, what + ": the " + added.type +
                                                       " shares an address with the " + other.type +
                                                       " at " + platform::IntToHex(other.adr, 2) +
                                                       " of [Device" + std::to_string(clash) + "]");
        }
    }
    return config;
}

} // namespace

BenchConfig ParseBenchText(std::string_view text, const std::filesystem::path& file) {
    // A fresh Reader for each text, as it gathers sections in its members and would take those of
    // a second text for repeats.
    return Reader(file).Read(text);
}

BenchConfig LoadBenchFile(const std::filesystem::path& file) {
    // A folder opens like a file and reads as nothing, which would pass for an empty bench.
    std::error_code ec;
    // The overload with an error code does not throw: a path that is missing or cannot be examined
    // gives false here and is left to the read below, which reports the reason.
    if (std::filesystem::is_directory(file, ec)) {
        throw BenchFileError(file, 0, "is a folder, not a bench file");
    }
    std::string text;
    if (const auto failure = platform::ReadSmallFile(file, kMaxBenchFileBytes, text)) {
        throw BenchFileError(file, 0, "cannot read the bench file: " + failure->reason);
    }
    return ParseBenchText(text, file);
}

} // namespace kestrin::sim
