/*
 * Maps grid cells to byte addresses and bytes to text, without holding the bytes itself: they come
 * from OnGetHexValue and go out through OnSetHexValue. Row 0 is the header and column 0 holds the
 * row addresses; data cells count from 1, and the text column follows them. Cell reads and edits
 * pass through ShownAdr first, so cells outside the shown range do not reach the callbacks.
 */
#include "dump/HexGridCells.h"

#include "platform/Conversion.h"
#include <algorithm>

namespace kestrin::dump {

using platform::HexDigits;
using platform::UpperHex;

char PrintableChar(std::uint8_t b, const GlyphSet& glyphs) {
    // Control codes 00-1F and 7F-9F become dots whatever the glyph set holds; other bytes also
    // need their glyph in the set.
    const bool control = b < 0x20 || (b >= 0x7F && b <= 0x9F);
    return control || !glyphs.test(b) ? '.' : static_cast<char>(b);
}

bool IsHexText(std::u16string_view s) {
    return std::all_of(s.begin(), s.end(), [](char16_t c) {
        return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
    });
}

bool HexGridCells::SetHexColCount(std::int16_t value) {
    // The count is a divisor in NeededRowCount and AdrToCell, so it must not become 0.
    if (value < 1) return false;
    colCount_ = value;
    return true;
}

std::optional<int> HexGridCells::NeededRowCount() const {
    if (endAdr_ < startAdr_) return std::nullopt;
    // A range longer than the grid can address shows its first kMaxSpan addresses.
    const std::int64_t span =
        std::min<std::int64_t>(std::int64_t{endAdr_} - startAdr_, kMaxSpan - 1);
    // Addresses 00 to 7F at 16 columns give 127 / 16 + 2 = 9: the header and eight data rows.
    return static_cast<int>(span / colCount_ + 2);
}

std::int32_t HexGridCells::CellToAdr(int col, int row) const {
    // The offset is held in 16 bits on purpose; it wraps for cells past the grid's span.
    const auto offset = static_cast<std::int16_t>((row - 1) * colCount_ + (col - 1));
    // Added as unsigned, where a wrap is well defined; a negative offset still counts backwards.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(startAdr_) +
                                     static_cast<std::uint32_t>(offset));
}

Cell HexGridCells::AdrToCell(std::int32_t adr) const {
    const auto offset = static_cast<std::int32_t>(static_cast<std::uint32_t>(adr) -
                                                  static_cast<std::uint32_t>(startAdr_));
    // With start 20 hex and 16 columns, address 35 hex has offset 21 and lands in column 6, row 2.
    // The range is not checked: an address just below the start gives column 0.
    return {offset % colCount_ + 1, offset / colCount_ + 1};
}

std::optional<std::int32_t> HexGridCells::ShownAdr(int col, int row) const {
    if (col < 1 || col > colCount_ || row < 1) return std::nullopt;
    // Computed in 64 bits and tested before CellToAdr, whose 16-bit offset could wrap a far cell
    // back onto a shown address.
    const std::int64_t offset = std::int64_t{row - 1} * colCount_ + (col - 1);
    if (offset >= kMaxSpan) return std::nullopt;
    const std::int32_t adr = CellToAdr(col, row);
    if (!InRange(adr)) return std::nullopt;
    return adr;
}

std::string HexGridCells::FormatRowAdr(std::int32_t adr) const {
    // The end address sets the digit count for every row.
    return UpperHex(static_cast<std::uint32_t>(adr), HexDigits(endAdr_));
}

std::uint8_t HexGridCells::AskByte(std::int32_t adr) const {
    // Stays 0 if the callback leaves it alone. OnGetHexValue must be set; CellText, GetEditText
    // and SetEditText test that before they get here.
    std::uint8_t value = 0;
    OnGetHexValue(adr, value);
    return value;
}

std::string HexGridCells::CellText(int col, int row) const {
    if (row == 0) {
        if (col >= 1 && col <= colCount_) return UpperHex(static_cast<std::uint32_t>(col - 1), 2);
        return {};
    }
    if (col == 0) {
        // Row addresses wrap in 32 bits, as the address column does not look at the range.
        const auto first =
            static_cast<std::uint32_t>(startAdr_) +
            static_cast<std::uint32_t>(row - 1) * static_cast<std::uint32_t>(colCount_);
        return FormatRowAdr(static_cast<std::int32_t>(first));
    }
    // The header and the addresses above need no data, so they show even without a callback.
    if (!OnGetHexValue) return {};
    if (col == TextCol()) return GetRowText(row);
    if (const auto adr = ShownAdr(col, row)) return UpperHex(AskByte(*adr), 2);
    return {};
}

std::string HexGridCells::GetRowText(int row) const {
    std::string text;
    for (int i = 1; i <= colCount_ && text.size() < kMaxRowText; ++i) {
        // Cells past the range add no character, so a partly filled last row gives a shorter text.
        if (const auto adr = ShownAdr(i, row)) text += PrintableChar(AskByte(*adr), glyphs_);
    }
    return text;
}

std::string HexGridCells::GetEditText(int col, int row) const {
    if (!OnGetHexValue) return {};
    if (col > colCount_) return GetRowText(row);
    if (const auto adr = ShownAdr(col, row)) return UpperHex(AskByte(*adr), 2);
    return {};
}

bool HexGridCells::SetEditText(int col, int row, std::u16string_view text) {
    if (!OnSetHexValue || !OnGetHexValue) return false;
    if (col > colCount_) {
        SetRowText(row, text);
        return true;
    }
    // The editor holds at most two characters; anything longer did not come from it.
    if (text.size() > 2 || !IsHexText(text)) return false;
    const auto adr = ShownAdr(col, row);
    if (!adr) return false;
    unsigned value = 0;
    for (const char16_t c : text) {
        // Setting bit 0x20 folds upper case to lower, so 'B' and 'b' both give 11. "3F" builds up
        // as 3 * 16 + 15 = 63.
        const unsigned digit = c <= u'9' ? c - u'0' : (c | 0x20) - u'a' + 10;
        value = value * 16 + digit;
    }
    OnSetHexValue(*adr, static_cast<std::uint8_t>(value));
    return true;
}

void HexGridCells::SetRowText(int row, std::u16string_view text) {
    for (int i = 1; i <= colCount_; ++i) {
        const auto adr = ShownAdr(i, row);
        if (!adr) continue;
        const std::uint8_t current = AskByte(*adr);
        // Column i takes character i - 1; a text shorter than the row leaves the remaining bytes
        // unchanged.
        if (static_cast<std::size_t>(i) > text.size()) continue;
        const char16_t c = text[static_cast<std::size_t>(i - 1)];
        // A character that no byte can hold leaves its byte alone.
        if (c > 0xFF) continue;
        // A '.' over a byte shown as '.' is how that byte is shown, not a new value for it.
        const bool shownAsDot = current != '.' && PrintableChar(current, glyphs_) == '.';
        // A 00 shown as '.' thus survives an unchanged row, 'A' typed over it writes 41, and '.'
        // typed over a visible 'B' writes 2E.
        if (!shownAsDot || c != u'.') OnSetHexValue(*adr, static_cast<std::uint8_t>(c));
    }
}

GridLayout HexGridCells::Layout(bool autoSizeCells, bool autoSizeForm, const GridMetrics& m) const {
    GridLayout layout;
    layout.colCount = ColCount();
    layout.rowCount = NeededRowCount();
    // The form width is summed from the cell widths, so autoSizeForm has no effect without
    // autoSizeCells.
    if (!autoSizeCells) return layout;
    const int w = m.charWidth;
    layout.sizeCells = true;
    layout.defaultColWidth = 2 * w + 4;
    layout.addressColWidth = std::max(HexDigits(startAdr_), HexDigits(endAdr_)) * w + 4;
    layout.textColWidth = std::max(colCount_ * w, m.textRunWidth) + 4;
    layout.rowHeight = m.textHeight + 4;
    if (autoSizeForm) {
        const int n = colCount_;
        // There are n + 2 columns with the address and text columns, and one grid line more than
        // columns: 19 lines for 16 data columns.
        layout.formClientWidth = layout.addressColWidth + n * layout.defaultColWidth +
                                 layout.textColWidth + (n + 3) * m.gridLineWidth + m.scrollBarWidth;
    }
    return layout;
}

} // namespace kestrin::dump
