#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <iosfwd>
#include <string_view>
#include <type_traits>

#include "tui/output/style.hpp"

namespace tv::tui {

// The text drawn in one cell: one character plus any zero-width marks, UTF-8,
// held inline so that a screen of cells is one flat block the diff streams
// through. Zero-width marks join the character before them; a hostile text
// could pile up thousands of them on one cell, so the text stops growing at
// `capacity` bytes, and only whole code points are ever added.
class CellText {
public:
    static constexpr std::size_t capacity = 14;

    CellText() { bytes_[0] = ' '; }
    // Implicit, so that a cell's text is written as text.
    CellText(std::string_view text) { assign(text); }
    CellText& operator=(std::string_view text) {
        assign(text);
        return *this;
    }

    std::string_view view() const { return {bytes_.data(), size_}; }
    operator std::string_view() const { return view(); }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    char operator[](std::size_t i) const { return bytes_[i]; }

    // One byte of text; nearly every cell holds one byte.
    void set(char byte) {
        if (size_ != 1) bytes_.fill('\0');
        bytes_[0] = byte;
        size_ = 1;
    }
    void clear() {
        bytes_.fill('\0');
        size_ = 0;
    }
    // Adds `code_point` (the bytes of one) when it fits whole; false when not.
    bool append(std::string_view code_point) {
        if (code_point.size() > capacity - size_) return false;
        for (char byte : code_point) bytes_[size_++] = byte;
        return true;
    }

    // Bytes past the size are always zero, so equality is member equality.
    bool operator==(const CellText&) const = default;
    friend bool operator==(const CellText& text, std::string_view other) { return text.view() == other; }

private:
    // The longest start of `text` that fits, cut before a character, never in one.
    void assign(std::string_view text);

    std::array<char, capacity> bytes_{};
    std::uint8_t size_ = 1;
};

std::ostream& operator<<(std::ostream& out, const CellText& text);

// One terminal cell: its text and its colours and attributes. A blank cell is
// a space in the default colours; equality is plain member equality, which the
// diff relies on. Kept small (32 bytes): a frame reads two screens of them.
struct Cell {
    CellText symbol;
    Color fg;
    Color bg;
    Color underline_color;
    std::uint16_t attrs = NoAttr;

    // Every byte of a cell is part of its value (no padding, zeros past the
    // text), so comparing the bytes is member equality in one go.
    bool operator==(const Cell& other) const { return std::memcmp(this, &other, sizeof(Cell)) == 0; }

    void set_style(const Style& style) {
        if (style.fg) fg = *style.fg;
        if (style.bg) bg = *style.bg;
        if (style.underline_color) underline_color = *style.underline_color;
        attrs = static_cast<std::uint16_t>((attrs & ~style.sub) | style.add);
    }

    void set_symbol(char byte) { symbol.set(byte); }

    void reset() {
        set_symbol(' ');
        fg = Color{};
        bg = Color{};
        underline_color = Color{};
        attrs = NoAttr;
    }
};

static_assert(sizeof(Cell) == 32);
static_assert(std::has_unique_object_representations_v<Cell>);

}  // namespace tv::tui
