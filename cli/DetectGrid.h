#pragma once
// The address grid of `kestrin-cli detect`, in i2cdetect's layout, so that a script that reads
// one reads the other: a header of the low digits, rows "00:" to "70:", a cell of three
// characters per address ("-- " no answer, "50 " an answer, blanks outside the range).

#include <bitset>
#include <cstdint>
#include <optional>
#include <string>

namespace kestrin::cli {

/// How an address is asked whether anyone is there.
enum class ProbeKind : std::uint8_t {
    Write, ///< start, the address with the write bit, stop
    Read,  ///< start, the address with the read bit, one byte read without acknowledge, stop
};

/// What the user chose: the safe kind per address (default), or one kind for all (-q, -r).
enum class ProbeChoice : std::uint8_t { Auto, Write, Read };

/// The probe for one 7-bit address. Auto reads at 0x30-0x37 and 0x50-0x5f, where a write
/// probe can harm some parts (it looks like the start of a write to some EEPROMs and
/// write-protect registers), and writes elsewhere, where a read can hang write-only parts.
ProbeKind ProbeFor(std::uint8_t address, ProbeChoice choice);

struct DetectRange {
    std::uint8_t first = 0x08;
    std::uint8_t last = 0x77;
    bool operator==(const DetectRange&) const = default;
};

/// The range to probe: 0x08 to 0x77, or 0x00 to 0x7f with `all`; FIRST and LAST (C notation)
/// narrow it and must lie inside it, LAST not below FIRST. Both or neither are given. Throws
/// std::invalid_argument naming the bad one.
DetectRange ChooseDetectRange(const std::optional<std::string>& first,
                              const std::optional<std::string>& last, bool all);

/// Every 7-bit address that answered, by address.
using DetectAnswers = std::bitset<128>;

/// The whole grid, eight rows after the header, each line ending in "\n"; cells outside the
/// range are blank, whatever `answers` holds there.
std::string FormatDetectGrid(const DetectRange& range, const DetectAnswers& answers);

} // namespace kestrin::cli
