#include "sim/BenchFile.h"

#include "sim/EepromModels.h"
#include "sim/StuckRead.h"

#include "platform/Conversion.h"
#include "platform/IniFile.h"
#include "platform/WiringTable.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

namespace kestrin::sim {

namespace {

using platform::IniLine;
using platform::SameName;

struct Entry {
    std::string key;
    std::string value;
    int line = 0;
};

struct Section {
    std::string name;
    int line = 0;
    std::vector<Entry> entries;

    const Entry* Find(std::string_view key) const {
        for (const Entry& e : entries) {
            if (SameName(e.key, key)) return &e;
        }
        return nullptr;
    }
};

// The fifteen wiring keys in profile order: rows SDA out, SDA in, SCL out, SCL in, charge
// pump; columns address, bit, inversion.
constexpr std::array<const char*, platform::kWiringRowCount> kWiringRowNames{
    "Sda Output", "Sda Input", "Scl Output", "Scl Input", "Charge pump"};
constexpr std::array<const char*, 3> kWiringColumns{"address", "bit", "inversion"};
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

    std::uint32_t Hex(const Entry& e, std::uint32_t max) const;
    std::int32_t Decimal(const Entry& e, std::int32_t min, std::int32_t max) const;
    bool Switch(const Entry& e) const;
    std::int32_t HalfDegrees(const Entry& e) const;

    std::filesystem::path file_;
    std::optional<Section> bench_, faults_, wiring_;
    std::map<int, Section> devices_;
};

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
            if (current->Find(line.key)) {
                Fail(line.number,
                     "key '" + line.key + "' appears a second time in [" + current->name + "]");
            }
            current->entries.push_back({line.key, line.value, line.number});
            break;
        }
    }
}

std::uint32_t Reader::Hex(const Entry& e, std::uint32_t max) const {
    const auto bad = [&] {
        Fail(e.line, e.key + "=" + e.value + ": '" + e.value + "' is not a hex number up to " +
                         platform::IntToHex(max, max > 0xFF ? 4 : 2) +
                         " (hex digits without a prefix)");
    };
    if (e.value.empty() || e.value.size() > 8) bad();
    if (e.value.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) bad();
    const std::uint32_t value = static_cast<std::uint32_t>(std::stoul(e.value, nullptr, 16));
    if (value > max) bad();
    return value;
}

std::int32_t Reader::Decimal(const Entry& e, std::int32_t min, std::int32_t max) const {
    const auto value = platform::TryStrToInt(e.value);
    if (!value)
        Fail(e.line, e.key + "=" + e.value + ": '" + e.value + "' is not a valid integer value");
    if (*value < min || *value > max) {
        Fail(e.line, e.key + "=" + e.value + ": outside " + std::to_string(min) + " to " +
                         std::to_string(max));
    }
    return *value;
}

bool Reader::Switch(const Entry& e) const {
    if (e.value == "0") return false;
    if (e.value == "1") return true;
    Fail(e.line, e.key + "=" + e.value + ": give 0 (off) or 1 (on)");
}

std::int32_t Reader::HalfDegrees(const Entry& e) const {
    // A decimal number with an optional sign and fraction: "25", "-10.5", "+22.25". Read by
    // hand, since the C library would follow the user's locale and its decimal comma.
    const std::string& t = e.value;
    const bool negative = !t.empty() && t[0] == '-';
    std::size_t i = (!t.empty() && (t[0] == '+' || t[0] == '-')) ? 1 : 0;
    std::int64_t whole = 0, fraction = 0, scale = 1;
    const std::size_t wholeStart = i;
    while (i < t.size() && i - wholeStart < 4 && std::isdigit(static_cast<unsigned char>(t[i]))) {
        whole = whole * 10 + (t[i++] - '0');
    }
    bool ok = i > wholeStart;
    if (ok && i < t.size() && t[i] == '.') {
        const std::size_t fractionStart = ++i;
        while (i < t.size() && i - fractionStart < 6 &&
               std::isdigit(static_cast<unsigned char>(t[i]))) {
            fraction = fraction * 10 + (t[i++] - '0');
            scale *= 10;
        }
        ok = i > fractionStart;
    }
    if (!ok || i != t.size()) {
        Fail(e.line, e.key + "=" + t + ": '" + t + "' is not a temperature in degC such as 25.0");
    }
    // The sensor resolves 0.5 degC; a finer value goes to the nearest step (halves away from 0).
    const std::int64_t scaledTwice = 2 * (whole * scale + fraction);
    const std::int64_t magnitude = (scaledTwice + scale / 2) / scale;
    const std::int64_t half = negative ? -magnitude : magnitude;
    if (half < kMinTempHalfDegrees || half > kMaxTempHalfDegrees) {
        Fail(e.line, e.key + "=" + t + ": outside the LM75's -55 to 125 degC");
    }
    return static_cast<std::int32_t>(half);
}

void Reader::ReadBench(const Section& s, BenchConfig& config) {
    // Once any LPT key is given, the ports are exactly those given; without one, the default
    // LPT1 stays, so a file that only lists devices still has a port to reach them.
    for (const Entry& e : s.entries) {
        for (int n = 1; n <= 4; ++n) {
            if (SameName(e.key, "LPT" + std::to_string(n))) config.lptBase = {0, 0, 0, 0};
        }
    }
    for (const Entry& e : s.entries) {
        bool known = false;
        for (int n = 0; n < 4; ++n) {
            if (SameName(e.key, "LPT" + std::to_string(n + 1))) {
                known = true;
                const auto base = static_cast<std::size_t>(n);
                config.lptBase[base] =
                    e.value.empty() ? 0 : static_cast<std::uint16_t>(Hex(e, 0xFFFF));
            }
        }
        if (SameName(e.key, "Wiring")) {
            known = true;
            if (const auto builtIn = platform::BuiltInWiringNamed(e.value)) {
                config.wiring = builtIn->map;
                config.wiringName = builtIn->name;
            } else {
                Fail(e.line, "Wiring=" + e.value + ": give " + platform::kPhilipsStandardName +
                                 " or " + platform::kMirTronicName +
                                 ", or a [Wiring] section for any other map");
            }
        }
        if (!known) Fail(e.line, "unknown key '" + e.key + "' in [" + s.name + "]");
    }
    for (std::size_t n = 0; n < 4; ++n) {
        const int clash = FindPortClash(config.lptBase, n);
        if (clash < 0) continue;
        const Entry* e = s.Find("LPT" + std::to_string(n + 1));
        Fail(e ? e->line : s.line,
             "LPT" + std::to_string(n + 1) + " at " + platform::IntToHex(config.lptBase[n], 4) +
                 " overlaps the registers of LPT" + std::to_string(clash + 1) + " at " +
                 platform::IntToHex(config.lptBase[static_cast<std::size_t>(clash)], 4));
    }
}

void Reader::ReadFaults(const Section& s, BenchConfig& config) {
    for (const Entry& e : s.entries) {
        if (SameName(e.key, "SdaLow")) {
            config.sdaLowFault = Switch(e);
        } else if (SameName(e.key, "SclLow")) {
            config.sclLowFault = Switch(e);
        } else if (SameName(e.key, "StuckRead")) {
            config.stuckReadClocks = Decimal(e, 0, StuckRead::kMaxClocks);
        } else {
            Fail(e.line, "unknown key '" + e.key + "' in [" + s.name + "]");
        }
    }
}

void Reader::ReadWiring(const Section& s, BenchConfig& config) {
    if (bench_ && bench_->Find("Wiring")) {
        Fail(s.line, "[Wiring] and the Wiring key of [Bench] both give the wiring; keep one");
    }
    platform::WiringSelectors index{};
    std::array<bool, platform::kWiringKeyCount> seen{};
    for (const Entry& e : s.entries) {
        int key = 0;
        for (int k = 1; k <= platform::kWiringKeyCount; ++k) {
            if (e.key == std::to_string(k)) key = k;
        }
        if (key == 0) {
            Fail(e.line, "unknown key '" + e.key + "' in [" + s.name + "] (keys are 1 to 15)");
        }
        const int column = (key - 1) % 3;
        const std::string what =
            std::string(kWiringRowNames[static_cast<std::size_t>((key - 1) / 3)]) + " " +
            kWiringColumns[static_cast<std::size_t>(column)];
        const auto value = platform::TryStrToInt(e.value);
        const int max = kWiringMaxIndex[static_cast<std::size_t>(column)];
        if (!value || *value < 0 || *value > max) {
            Fail(e.line,
                 e.key + "=" + e.value + ": the " + what + " index is 0 to " + std::to_string(max));
        }
        index[static_cast<std::size_t>(key - 1)] = *value;
        seen[static_cast<std::size_t>(key - 1)] = true;
    }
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

DeviceConfig Reader::ReadDevice(const Section& s) {
    DeviceConfig device;
    const Entry* type = s.Find("Type");
    if (type == nullptr) Fail(s.line, "[" + s.name + "] has no Type");
    device.type = CanonicalDeviceType(type->value);
    if (device.type.empty()) {
        Fail(type->line, "Type=" + type->value +
                             ": unknown type; give 24C01, 24C02, 24C04, 24C08, 24C16, 24C32, "
                             "24C64, 24C128, 24C256, 24C512, 24C1024, PCF8574, LM75 or STRETCH");
    }
    const EepromModel* model = FindEepromModel(device.type);
    const Entry* adr = s.Find("Adr");
    device.adr = adr ? static_cast<std::uint8_t>(Hex(*adr, 0xFF)) : DefaultAddress(device.type);
    // Errors about the address point at its key, or at the section when the default applies.
    const int adrLine = adr ? adr->line : s.line;
    const std::string adrText =
        adr ? "Adr=" + adr->value : "[" + s.name + "] at " + platform::IntToHex(device.adr, 2);

    for (const Entry& e : s.entries) {
        const auto onlyFor = [&](bool applies, const char* types) {
            if (!applies) {
                Fail(e.line, "key '" + e.key + "' is for " + types + ", not for a " + device.type);
            }
        };
        if (SameName(e.key, "Type") || SameName(e.key, "Adr")) {
            continue;
        } else if (SameName(e.key, "Image")) {
            onlyFor(model != nullptr, "EEPROMs");
            if (e.value.empty()) Fail(e.line, "Image= names no file");
            device.image = std::filesystem::path(e.value);
            if (device.image.is_relative()) device.image = file_.parent_path() / device.image;
            std::error_code ec;
            if (std::filesystem::is_directory(device.image, ec)) {
                Fail(e.line, "Image=" + e.value + ": is a folder, not an image file");
            }
            if (std::filesystem::exists(device.image, ec)) {
                const auto size = std::filesystem::file_size(device.image, ec);
                if (!ec && size > model->size) {
                    Fail(e.line, "Image=" + e.value + ": the image holds " + std::to_string(size) +
                                     " bytes, more than the " + std::to_string(model->size) +
                                     " of a " + device.type);
                }
            }
        } else if (SameName(e.key, "WriteTime")) {
            onlyFor(model != nullptr, "EEPROMs");
            device.writeTimeMs = Decimal(e, 0, kMaxWriteTimeMs);
        } else if (SameName(e.key, "WP")) {
            onlyFor(model != nullptr, "EEPROMs");
            device.writeProtected = Switch(e);
        } else if (SameName(e.key, "Pins")) {
            onlyFor(device.type == kPcf8574Type, "the PCF8574");
            device.pins = static_cast<std::uint8_t>(Hex(e, 0xFF));
        } else if (SameName(e.key, "Temp")) {
            onlyFor(device.type == kLm75Type, "the LM75");
            device.tempHalfDegrees = HalfDegrees(e);
        } else if (SameName(e.key, "HoldUs")) {
            onlyFor(device.type == kStretchType, "STRETCH");
            device.holdUs = Decimal(e, 0, kMaxHoldUs);
        } else {
            Fail(e.line, "unknown key '" + e.key + "' in [" + s.name + "]");
        }
    }
    if (const std::string problem = CheckDevice(device); !problem.empty()) {
        Fail(adrLine, adrText + ": " + problem);
    }
    return device;
}

BenchConfig Reader::Read(std::string_view text) {
    // A UTF-8 byte order mark, as some editors write one, is no part of the first line.
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
    Split(text);
    BenchConfig config;
    config.devices.clear();
    if (bench_) ReadBench(*bench_, config);
    if (faults_) ReadFaults(*faults_, config);
    if (wiring_) ReadWiring(*wiring_, config);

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
        for (std::size_t j = 0; !added.image.empty() && j < index; ++j) {
            if (config.devices[j].image.lexically_normal() == added.image.lexically_normal()) {
                Fail(section.Find("Image")->line, "Image=" + section.Find("Image")->value +
                                                      ": the image of [Device" + std::to_string(j) +
                                                      "] already");
            }
        }
        const int clash = FindAddressClash(config.devices, index);
        if (clash >= 0) {
            const Entry* adr = section.Find("Adr");
            const DeviceConfig& other = config.devices[static_cast<std::size_t>(clash)];
            const std::string what = adr ? "Adr=" + adr->value
                                         : "[" + section.name + "] at its default address " +
                                               platform::IntToHex(added.adr, 2);
            Fail(adr ? adr->line : section.line, what + ": the " + added.type +
                                                     " shares an address with the " + other.type +
                                                     " at " + platform::IntToHex(other.adr, 2) +
                                                     " of [Device" + std::to_string(clash) + "]");
        }
    }
    return config;
}

} // namespace

BenchConfig ParseBenchText(std::string_view text, const std::filesystem::path& file) {
    return Reader(file).Read(text);
}

BenchConfig LoadBenchFile(const std::filesystem::path& file) {
    // A folder opens like a file and reads as nothing, which would pass for an empty bench.
    std::error_code ec;
    if (std::filesystem::is_directory(file, ec)) {
        throw BenchFileError(file, 0, "is a folder, not a bench file");
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        throw BenchFileError(file, 0,
                             std::string("cannot read the bench file: ") + std::strerror(errno));
    }
    std::ostringstream text;
    text << in.rdbuf();
    return ParseBenchText(text.str(), file);
}

} // namespace kestrin::sim
