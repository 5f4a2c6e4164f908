/*
 * Applies scroll, tab and sort changes to app.view. Scrolls and tab switches also reset the open
 * details, while sort changes only reset the scroll. scroll_down bounds the offset by count_rows
 * of the list currently shown.
 */
#include "model/view_changes.hpp"

#include <optional>

#include "model/get_rows.hpp"

namespace tv::model {

namespace {

// The largest scroll offset that still fills a page; 0 when everything fits.
std::uint64_t last_offset(const App& app, std::uint64_t page) {
    const std::uint64_t count = count_rows(app);
    return count > page ? count - page : 0;
}

}  // namespace

void scroll_up(App& app, std::uint64_t rows) {
    std::uint64_t& scroll = app.view.scroll;
    // The comparison comes before the subtraction, so the unsigned offset stops at 0 instead of
    // wrapping.
    scroll = scroll > rows ? scroll - rows : 0;
    app.view.details.reset();
}

void scroll_down(App& app, std::uint64_t rows, std::uint64_t page) {
    std::uint64_t& scroll = app.view.scroll;
    const std::uint64_t last = last_offset(app, page);
    // Example: scroll 5, last 12, rows 10: 12 - 5 = 7 is not more than 10, so the offset becomes
    // 12; an offset already beyond last also becomes last.
    scroll = scroll < last && last - scroll > rows ? scroll + rows : last;
    app.view.details.reset();
}

void choose_tab(App& app, std::uint64_t tab) {
    app.view.tab = tab;
    app.view.scroll = 0;
    app.view.details.reset();
    // A column order chosen on the previous tab is dropped, so the new tab shows in its own order.
    app.view.sort.reset();
}

void sort_by_column(App& app, SortColumn column) {
    std::optional<ColumnSort>& sort = app.view.sort;
    if (sort && sort->column == column) {
        sort->ascending = !sort->ascending;
    } else {
        sort = first_click_sort(column);
    }
    app.view.scroll = 0;
}

void move_sort(App& app, bool right) {
    const std::optional<ColumnSort>& sort = app.view.sort;
    constexpr auto last = static_cast<std::uint8_t>(sort_column_count - 1);
    std::uint8_t column = right ? 0 : last;
    if (sort) {
        column = static_cast<std::uint8_t>(sort->column);
        // Returning here leaves both the sort and the scroll unchanged at the end column.
        if (column == (right ? last : 0)) return;
        column = static_cast<std::uint8_t>(right ? column + 1 : column - 1);
    }
    app.view.sort = first_click_sort(static_cast<SortColumn>(column));
    app.view.scroll = 0;
}

void reverse_sort(App& app) {
    if (!app.view.sort) return;
    // Choosing the sorted column again reverses its order.
    sort_by_column(app, app.view.sort->column);
}

}  // namespace tv::model
