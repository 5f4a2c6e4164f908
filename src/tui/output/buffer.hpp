#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "tui/output/cell.hpp"
#include "tui/output/style.hpp"
#include "tui/rect.hpp"

namespace tv::tui {

// A grid of cells covering `area`, addressed in terminal coordinates.
class Buffer {
public:
    Buffer() = default;
    static Buffer empty(Rect area);
    // A buffer whose rows are the given texts in default style, as wide as the
    // widest one; handy for comparing whole screens in tests.
    static Buffer from_lines(std::initializer_list<std::string_view> lines);

    const Rect& area() const { return area_; }
    const std::vector<Cell>& content() const { return content_; }

    Cell& at(std::uint16_t x, std::uint16_t y) { return content_[index_of(x, y)]; }
    const Cell& at(std::uint16_t x, std::uint16_t y) const { return content_[index_of(x, y)]; }
    std::size_t index_of(std::uint16_t x, std::uint16_t y) const {
        return std::size_t{static_cast<std::uint16_t>(y - area_.y)} * area_.width +
               static_cast<std::uint16_t>(x - area_.x);
    }

    // Writes `text` from (x, y) rightwards in `style`, using at most `max_width`
    // columns and never past the buffer's right edge; nothing wraps. Each
    // character goes through base::drawn_char, so text from outside can never
    // steer the terminal nor hide in a lookalike.
    // A wide character that does not fit whole is not drawn. Returns the column
    // after the last one written.
    std::uint16_t set_stringn(std::uint16_t x, std::uint16_t y, std::string_view text, std::size_t max_width,
                              const Style& style);

    // Puts `text`, one narrow printable character the caller vouches for, in
    // the cell at (x, y) if it lies inside: for drawing lines of box
    // characters without reading their UTF-8 and width cell by cell.
    void set_narrow_symbol(std::uint16_t x, std::uint16_t y, const CellText& text, const Style& style) {
        if (!area_.contains(x, y)) return;
        Cell& cell = at(x, y);
        cell.symbol = text;
        cell.set_style(style);
    }

    void set_style(const Rect& area, const Style& style);

    // Makes every cell blank.
    void reset();
    // Changes the area and makes every cell blank.
    void resize(const Rect& area);

    // The text of row y (cells covered by a wide character are skipped).
    std::string line_text(std::uint16_t y) const;
    std::vector<std::string> lines() const;

    bool operator==(const Buffer&) const = default;

private:
    Rect area_;
    std::vector<Cell> content_;
};

}  // namespace tv::tui
