#include "model/view_changes.hpp"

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
    scroll = scroll > rows ? scroll - rows : 0;
    app.view.details.reset();
}

void scroll_down(App& app, std::uint64_t rows, std::uint64_t page) {
    std::uint64_t& scroll = app.view.scroll;
    const std::uint64_t last = last_offset(app, page);
    scroll = scroll < last && last - scroll > rows ? scroll + rows : last;
    app.view.details.reset();
}

void choose_tab(App& app, std::uint64_t tab) {
    app.view.tab = tab;
    app.view.scroll = 0;
    app.view.details.reset();
    app.view.sort.reset();
}

}  // namespace tv::model
