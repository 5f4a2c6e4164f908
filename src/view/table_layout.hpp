#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "tui/rect.hpp"

namespace tv::view {

// Where the table view puts its parts inside the box it draws on its area,
// top to bottom: the tab bar, a blank spacer, the table (its header, then the
// data rows) and the key help line. Drawing and finding what a click hit
// both read it from here.
struct TableLayout {
    tui::Rect tab_bar;
    tui::Rect table;
    tui::Rect footer;
};

// The parts for a box on `area`; nullopt when the inside is too low to hold
// them, and the box shows only its border.
std::optional<TableLayout> table_layout(const tui::Rect& area);

// The data rows a box `height` rows high shows, whatever its width: the page
// the keys move by.
std::uint16_t table_data_rows(std::uint16_t height);

// The part of the list on screen: `count` rows from position `first`, the
// first of them on the line below the header.
struct ShownRows {
    std::size_t first = 0;
    std::size_t count = 0;
};

// The rows shown of a list of `listed` rows scrolled to `scroll`. The scroll
// offset is not clamped when the list shrinks, so an offset past the end
// shows the last row.
ShownRows shown_rows(std::size_t listed, std::uint64_t scroll, const TableLayout& layout);

}  // namespace tv::view
