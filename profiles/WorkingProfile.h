#pragma once
// The working profile: what the pin settings dialog's controls hold, as plain data.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace kestrin::profiles {

/// Fifteen selectors in five rows of three, told apart by their tag 1..15.
inline constexpr int kSelectorCount = 15;
inline constexpr int kRowCount = 5;

enum class SelectorColumn { Address, Bit, Inversion };

/// Tags 1, 4, 7, ... are address selectors, 2, 5, 8, ... bit selectors, 3, 6, 9, ... inversion.
constexpr SelectorColumn ColumnOfTag(int tag) {
    return static_cast<SelectorColumn>((tag - 1) % 3);
}

/// The selectors' fixed item lists.
inline const std::vector<std::string>& SelectorItems(SelectorColumn column) {
    static const std::vector<std::string> address{"BaseAdr+0", "BaseAdr+1", "BaseAdr+2"};
    static const std::vector<std::string> bit{"None",  "Bit 0", "Bit 1", "Bit 2", "Bit 3",
                                              "Bit 4", "Bit 5", "Bit 6", "Bit 7"};
    static const std::vector<std::string> inversion{"Normal", "Inverted"};
    switch (column) {
    case SelectorColumn::Address:
        return address;
    case SelectorColumn::Bit:
        return bit;
    case SelectorColumn::Inversion:
        break;
    }
    return inversion;
}

inline int SelectorItemCount(int tag) {
    return static_cast<int>(SelectorItems(ColumnOfTag(tag)).size());
}

/// The row captions, top to bottom; each row is one line entry of the driver's map.
inline constexpr std::array<const char*, kRowCount> kRowCaptions{
    "&Sda Output:", "Sda &Input:", "Scl O&utput:", "Scl I&nput:", "&Charge  pump:"};

struct WorkingProfile {
    std::vector<std::string> names; ///< the profile box's items, in index order
    int selected = -1;              ///< the profile box's selected index; -1 means none
    /// Selector index by tag - 1; -1 means no item selected.
    std::array<int, kSelectorCount> selectors{};
    std::string default0 = "ff"; ///< default output text for BaseAdr+0, free hex text
    std::string default2 = "ff"; ///< default output text for BaseAdr+2

    int Selector(int tag) const { return selectors[static_cast<std::size_t>(tag - 1)]; }
    void SetSelector(int tag, int index) { selectors[static_cast<std::size_t>(tag - 1)] = index; }

    bool operator==(const WorkingProfile&) const = default;
};

} // namespace kestrin::profiles
