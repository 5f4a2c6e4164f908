#include "tui/output/buffer.hpp"

#include <algorithm>

#include "base/utf8.hpp"
#include "tui/width.hpp"

namespace tv::tui {

Buffer Buffer::empty(Rect area) {
    Buffer buffer;
    buffer.resize(area);
    return buffer;
}

Buffer Buffer::from_lines(std::initializer_list<std::string_view> lines) {
    std::size_t width = 0;
    for (std::string_view line : lines) width = std::max(width, text_width(line));
    Buffer buffer = empty(Rect{0, 0, static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(lines.size())});
    std::uint16_t y = 0;
    for (std::string_view line : lines) {
        buffer.set_stringn(0, y++, line, width, Style{});
    }
    return buffer;
}

std::uint16_t Buffer::set_stringn(std::uint16_t x, std::uint16_t y, std::string_view text, std::size_t max_width,
                                  const Style& style) {
    if (y < area_.y || y >= area_.bottom() || x < area_.x || x >= area_.right()) return x;
    std::size_t limit = std::min<std::size_t>(std::size_t{x} + max_width, area_.right());
    std::size_t column = x;
    // Tables write their text in an empty style over cells styled already.
    const bool styled = style != Style{};
    Cell* last = nullptr;  // the cell that a zero-width mark attaches to
    for (std::size_t pos = 0; pos < text.size();) {
        // Printable ASCII, nearly all the text on screen, takes one cell as it is.
        if (const auto byte = static_cast<unsigned char>(text[pos]); byte >= 0x20 && byte < 0x7f) {
            if (column + 1 > limit) break;
            Cell& cell = at(static_cast<std::uint16_t>(column), y);
            cell.set_symbol(static_cast<char>(byte));
            if (styled) cell.set_style(style);
            last = &cell;
            ++column;
            ++pos;
            continue;
        }
        const char32_t c = base::drawn_char(base::next_code_point(text, pos));
        int width = char_width(c);
        if (width == 0) {
            if (last != nullptr) last->symbol.append(base::encode_utf8(c).view());
            continue;
        }
        if (column + static_cast<std::size_t>(width) > limit) break;
        Cell& cell = at(static_cast<std::uint16_t>(column), y);
        cell.symbol.clear();
        cell.symbol.append(base::encode_utf8(c).view());
        cell.set_style(style);
        // The columns a wide character covers hold blanks in its style.
        for (int i = 1; i < width; ++i) {
            Cell& covered = at(static_cast<std::uint16_t>(column + i), y);
            covered.reset();
            covered.set_style(style);
        }
        last = &cell;
        column += static_cast<std::size_t>(width);
    }
    return static_cast<std::uint16_t>(column);
}

void Buffer::set_style(const Rect& area, const Style& style) {
    // Tables style every line and cell, nearly all in the empty style, which
    // changes nothing.
    if (style == Style{}) return;
    Rect clipped = area_.intersection(area);
    for (std::uint16_t y = clipped.y; y < clipped.bottom(); ++y) {
        for (std::uint16_t x = clipped.x; x < clipped.right(); ++x) {
            at(x, y).set_style(style);
        }
    }
}

void Buffer::reset() {
    // Copied from one blank kept in memory: a blank made afresh in the loop
    // is stored in parts and read back whole, which stalls every cell.
    static const Cell blank;
    std::fill(content_.begin(), content_.end(), blank);
}

void Buffer::resize(const Rect& area) {
    area_ = area;
    content_.assign(area.area(), Cell{});
}

std::string Buffer::line_text(std::uint16_t y) const {
    std::string out;
    int covered = 0;
    for (std::uint16_t x = area_.x; x < area_.right(); ++x) {
        if (covered > 0) {
            --covered;
            continue;
        }
        const Cell& cell = at(x, y);
        out += cell.symbol;
        covered = static_cast<int>(text_width(cell.symbol)) - 1;
    }
    return out;
}

std::vector<std::string> Buffer::lines() const {
    std::vector<std::string> out;
    for (std::uint16_t y = area_.y; y < area_.bottom(); ++y) out.push_back(line_text(y));
    return out;
}

}  // namespace tv::tui
