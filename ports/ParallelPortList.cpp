#include "ports/ParallelPortList.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <optional>
#include <string_view>
#include <system_error>

namespace kestrin::platform {

namespace {

constexpr std::string_view kPortPrefix = "parport";

/// The N of "parportN"; nothing for "default" and every other entry.
std::optional<int> PortNumber(std::string_view name) {
    if (!name.starts_with(kPortPrefix)) return std::nullopt;
    const std::string_view digits = name.substr(kPortPrefix.size());
    if (digits.empty() ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    int number = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return number;
}

std::optional<std::string> ReadFirstLine(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string line;
    if (!in || !std::getline(in, line)) return std::nullopt;
    return line;
}

/// The kernel writes the base (and the ECR base after a tab) in decimal.
std::optional<std::uint16_t> ParseBase(const std::string& text) {
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    while (begin != end && (*begin == ' ' || *begin == '\t'))
        ++begin;
    unsigned long value = 0;
    const auto [stop, ec] = std::from_chars(begin, end, value);
    if (ec != std::errc() || stop == begin) return std::nullopt;
    if (value == 0 || value > 0xFFFF) return std::nullopt;
    return static_cast<std::uint16_t>(value);
}

} // namespace

std::vector<ListedPort> ListKernelPorts(const std::filesystem::path& parportDir) {
    std::vector<ListedPort> ports;
    std::error_code ec;
    // The error_code forms throughout: a directory that vanishes while it is read (a module
    // unloaded) means fewer ports, never an exception at start-up.
    for (std::filesystem::directory_iterator it(parportDir, ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::filesystem::directory_entry& entry = *it;
        const std::string name = entry.path().filename().string();
        const auto number = PortNumber(name);
        if (!number) continue;
        const auto line = ReadFirstLine(entry.path() / "base-addr");
        if (!line) continue;
        const auto base = ParseBase(*line);
        if (!base) continue;
        ports.push_back({name, *number, *base});
    }
    // Directory order is arbitrary, and a name sort would put parport10 before parport2.
    std::sort(ports.begin(), ports.end(),
              [](const ListedPort& a, const ListedPort& b) { return a.Number < b.Number; });
    return ports;
}

LptTable BuildLptTable(std::span<const ListedPort> ports) {
    LptTable table{};
    for (std::size_t i = 0; i < table.size() && i < ports.size(); ++i)
        table[i] = ports[i].Base;
    return table;
}

std::string ActiveDevice(const std::string& portName, const std::filesystem::path& parportDir) {
    const auto line = ReadFirstLine(parportDir / portName / "devices" / "active");
    if (!line) return {};
    std::string name = *line;
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t' || name.back() == '\r'))
        name.pop_back();
    if (name == "none") return {};
    return name;
}

} // namespace kestrin::platform
