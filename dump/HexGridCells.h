#pragma once
// The hex grid's arithmetic and text rules without pixels: which address a cell shows, what
// text it holds, and how an edited text turns into byte writes.

#include <bitset>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kestrin::dump {

/// Asks the owner for the byte at an address; the handler stores it in `value`.
using GetHexFn = std::function<void(std::int32_t adr, std::uint8_t& value)>;
/// Hands the owner a byte to store at an address.
using SetHexFn = std::function<void(std::int32_t adr, std::uint8_t value)>;

/// A cell position as the grid numbers it: column 0 and row 0 are the fixed ones.
struct Cell {
    int col = 0;
    int row = 0;
    bool operator==(const Cell&) const = default;
};

/// The most addresses one grid spans: the offset of a cell is a signed 16-bit value.
inline constexpr std::int32_t kMaxSpan = 32768;
/// A row's text shows at most 255 bytes, however many columns the grid has, so the text
/// cell stays a bounded line.
inline constexpr std::size_t kMaxRowText = 255;

/// Which of the 256 Latin-1 characters the grid's font can draw.
using GlyphSet = std::bitset<256>;
/// Every character: the code rules alone decide.
inline GlyphSet AllGlyphs() {
    return GlyphSet().set();
}

/// '.' for the control codes 0x00-0x1F and 0x7F-0x9F, which no font draws as a character,
/// and for a character `glyphs` lacks (an empty box says less than the dot does); every
/// other code stands for itself.
char PrintableChar(std::uint8_t b, const GlyphSet& glyphs = AllGlyphs());
/// Only 0-9, A-F, a-f; the empty text counts as hex.
bool IsHexText(std::u16string_view s);

/// Widths and heights of the grid's layout, in pixels.
struct GridMetrics {
    int charWidth = 0;  ///< width of "D" in the grid's font
    int textHeight = 0; ///< height of "DD" in the grid's font
    int gridLineWidth = 1;
    int scrollBarWidth = 0;
    /// Width of a whole text-column row (HexColCount characters) in the grid's font; 0 takes
    /// HexColCount times charWidth. A font's advances are fractional, so a row of characters
    /// can be a few pixels wider than the rounded width of one character, times the count.
    int textRunWidth = 0;
};

struct GridLayout {
    int colCount = 0;
    std::optional<int> rowCount; ///< nothing when the range is empty: the rows stay
    bool sizeCells = false;      ///< the widths below apply only when cells are auto-sized
    int defaultColWidth = 0;
    int addressColWidth = 0;
    int textColWidth = 0;
    int rowHeight = 0;
    std::optional<int> formClientWidth; ///< set when the window follows the grid's width
};

class HexGridCells {
  public:
    std::int16_t HexColCount() const { return colCount_; }
    /// Counts below 1 are refused (the value stays): the arithmetic divides by it.
    bool SetHexColCount(std::int16_t value);
    std::int32_t HexStartAdr() const { return startAdr_; }
    void SetHexStartAdr(std::int32_t value) { startAdr_ = value; }
    std::int32_t HexEndAdr() const { return endAdr_; }
    void SetHexEndAdr(std::int32_t value) { endAdr_ = value; }

    GetHexFn OnGetHexValue;
    SetHexFn OnSetHexValue;

    /// The characters the grid's font has; the text column shows '.' for the others.
    void SetGlyphs(const GlyphSet& glyphs) { glyphs_ = glyphs; }

    int ColCount() const { return colCount_ + 2; }
    int TextCol() const { return colCount_ + 1; }
    /// Rows the range needs (header included), or nothing for an empty range.
    std::optional<int> NeededRowCount() const;

    /// HexStartAdr plus the cell's offset, the offset wrapped to 16 bits.
    std::int32_t CellToAdr(int col, int row) const;
    Cell AdrToCell(std::int32_t adr) const;
    bool InRange(std::int32_t adr) const { return adr >= startAdr_ && adr <= endAdr_; }
    /// The address a byte cell shows, or nothing for a blank cell. Offsets past the grid's
    /// span count as blank rather than wrapping back onto shown addresses.
    std::optional<std::int32_t> ShownAdr(int col, int row) const;

    std::string FormatRowAdr(std::int32_t adr) const;
    /// Text of any cell as it is painted; asks OnGetHexValue for byte and text cells.
    std::string CellText(int col, int row) const;
    /// The characters of a row's bytes; Latin-1 codes, at most 255.
    std::string GetRowText(int row) const;
    std::string GetEditText(int col, int row) const;
    int GetEditLimit(int currentCol) const { return currentCol <= colCount_ ? 2 : colCount_; }
    /// Commits an editor text; true when something was handed on and the grid must repaint.
    bool SetEditText(int col, int row, std::u16string_view text);
    void SetRowText(int row, std::u16string_view text);

    GridLayout Layout(bool autoSizeCells, bool autoSizeForm, const GridMetrics& m) const;

  private:
    std::uint8_t AskByte(std::int32_t adr) const;

    std::int16_t colCount_ = 16;
    std::int32_t startAdr_ = 0;
    std::int32_t endAdr_ = 31;
    GlyphSet glyphs_ = AllGlyphs();
};

} // namespace kestrin::dump
