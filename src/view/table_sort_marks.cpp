/*
 * Puts a sort arrow after a header's words while keeping its display width, so the columns don't
 * shift.
 */
#include "view/table_sort_marks.hpp"

#include <cstddef>

#include "tui/width.hpp"

namespace tv::view {

std::string marked_header(std::string_view header, bool ascending) {
    const std::string_view mark = ascending ? "▲" : "▼";
    const std::size_t width = tui::text_width(header);
    // An all-space header gives npos, and npos + 1 wraps to 0, so the words are empty.
    std::string_view words = header.substr(0, header.find_last_not_of(' ') + 1);
    if (width == 0) return std::string(header);
    // Example: "Volume" at width 6 leaves no room for the mark, so it becomes "Volum▲".
    if (tui::text_width(words) + 1 > width) words = tui::head_columns(words, width - 1);
    std::string out(words);
    out += mark;
    out.append(width - tui::text_width(words) - 1, ' ');
    return out;
}

void mark_sorted_header(tui::TableRow& header, const model::ColumnSort& sort) {
    const auto column = static_cast<std::size_t>(sort.column);
    if (column < header.cells.size())
        header.cells[column].text = marked_header(header.cells[column].text, sort.ascending);
}

}  // namespace tv::view
