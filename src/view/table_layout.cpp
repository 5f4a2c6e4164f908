/*
 * Splits the box's inside into tab bar, spacer, table and footer bands; the page size and the
 * on-screen slice both come from that split, less the header line.
 */
#include "view/table_layout.hpp"

#include <algorithm>
#include <array>
#include <vector>

#include "tui/layout.hpp"
#include "tui/widgets/block.hpp"

namespace tv::view {

std::optional<TableLayout> table_layout(const tui::Rect& area) {
    const tui::Rect inside = tui::block_inner(area);
    // Three one-line bands plus the table's header need four rows; at height 4 the table is its
    // header alone, with no data rows.
    if (inside.height < 4) return std::nullopt;
    static constexpr std::array parts{tui::Constraint::length(1), tui::Constraint::length(1), tui::Constraint::min(1),
                                      tui::Constraint::length(1)};
    const std::vector<tui::Rect> regions = tui::split_vertical(inside, parts);
    return TableLayout{regions[0], regions[2], regions[3]};
}

std::uint16_t table_data_rows(std::uint16_t height) {
    // The narrowest box that has an inside; the width changes no height.
    const std::optional<TableLayout> layout = table_layout(tui::Rect{0, 0, 2, height});
    return layout ? static_cast<std::uint16_t>(layout->table.height - 1) : 0;
}

ShownRows shown_rows(std::size_t listed, std::uint64_t scroll, const TableLayout& layout) {
    if (listed == 0) return ShownRows{};
    // Example: with 10 rows listed and scroll at 50, the first row shown is 9 and only one row is
    // shown.
    const std::size_t first = static_cast<std::size_t>(std::min<std::uint64_t>(scroll, listed - 1));
    // The header takes the table's first line.
    const std::size_t lines = layout.table.height - 1u;
    return ShownRows{first, std::min(lines, listed - first)};
}

}  // namespace tv::view
