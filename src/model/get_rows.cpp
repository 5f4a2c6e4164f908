#include "model/get_rows.hpp"

#include <algorithm>
#include <limits>
#include <span>
#include <string_view>

#include "model/row_facts.hpp"
#include "model/row_search.hpp"
#include "model/tabs.hpp"

namespace tv::model {

namespace {

// The text key is compared in one direction only.
static_assert(std::ranges::all_of(TABS,
                                  [](const Tab& tab) { return tab.sort_key != SortKey::Symbol || tab.ascending; }));

std::size_t current_tab(const App& app) {
    return app.view.tab < TABS.size() ? static_cast<std::size_t>(app.view.tab) : 0;
}

// The current tab's bit in each row's tab bits.
TabBits current_tab_bit(const App& app) { return static_cast<TabBits>(TabBits{1} << current_tab(app)); }

// Calls `visit` with the place of every row the current tab lists and the
// search matches, in stored order, until it returns false. The tab's filter
// and the price check were settled when each row was stored. `visit` runs
// once per row, so it is inlined into the loop rather than called.
template <class Visit>
[[gnu::always_inline]] inline void visit_listed(const App& app, Visit visit) {
    const TabBits bit = current_tab_bit(app);
    const std::span<const TabBits> tab_bits = app.rows.tab_bits();
    if (app.view.search.empty()) {
        for (std::size_t place = 0; place < tab_bits.size(); ++place) {
            if ((tab_bits[place] & bit) != 0 && !visit(place)) return;
        }
        return;
    }
    const RowSearch search{app.view.search};
    const std::span<const std::uint8_t> flags = app.rows.flags();
    for (std::size_t place = 0; place < tab_bits.size(); ++place) {
        if ((tab_bits[place] & bit) != 0 &&
            search.matches(app.rows[place].sym, app.rows.upper_name(place), flags[place]) && !visit(place)) {
            return;
        }
    }
}

}  // namespace

std::vector<const SymbolRow*> get_row_refs_window(const App& app, std::uint64_t first, std::uint64_t count) {
    const std::uint64_t end = std::min(app.max_rows, first > std::numeric_limits<std::uint64_t>::max() - count
                                                         ? std::numeric_limits<std::uint64_t>::max()
                                                         : first + count);
    if (first >= end) return {};
    RankScan scan(app, end);
    scan.scan_all();
    return scan.window(first, count);
}

std::vector<SymbolRow> get_rows_window(const App& app, std::uint64_t first, std::uint64_t count) {
    const std::vector<const SymbolRow*> refs = get_row_refs_window(app, first, count);
    std::vector<SymbolRow> rows;
    rows.reserve(refs.size());
    for (const SymbolRow* row : refs) rows.push_back(*row);
    return rows;
}

std::vector<SymbolRow> get_rows(const App& app) { return get_rows_window(app, 0, app.max_rows); }

std::uint64_t count_rows(const App& app) {
    if (app.view.search.empty()) return std::min(app.rows.tab_count(current_tab(app)), app.max_rows);
    std::uint64_t count = 0;
    if (app.max_rows == 0) return 0;
    visit_listed(app, [&](std::size_t) { return ++count < app.max_rows; });
    return count;
}

std::vector<std::string_view> long_listed_symbols(const App& app) {
    std::vector<std::string_view> symbols;
    if (app.rows.flag_count(row_flags::long_symbol) == 0) return symbols;
    const std::span<const std::uint8_t> flags = app.rows.flags();
    const TabBits bit = current_tab_bit(app);
    const std::span<const TabBits> tab_bits = app.rows.tab_bits();
    const RowSearch search{app.view.search};
    const bool searching = !app.view.search.empty();
    for (std::size_t place = 0; place < flags.size(); ++place) {
        if ((flags[place] & row_flags::long_symbol) == 0 || (tab_bits[place] & bit) == 0) continue;
        const std::string_view sym = app.rows[place].sym;
        if (!searching || search.matches(sym, app.rows.upper_name(place), flags[place])) symbols.push_back(sym);
    }
    return symbols;
}

RankScan::RankScan(const App& app, std::uint64_t limit)
    : app_(app),
      limit_(std::min(limit, app.max_rows)),
      searching_(!app.view.search.empty()),
      by_text_(TABS[current_tab(app)].sort_key == SortKey::Symbol),
      bounded_(limit_ < app.rows.size()),
      sort_(app.view.sort),
      bit_(current_tab_bit(app)),
      tab_bits_(app.rows.tab_bits()),
      keys_(app.rows.tab_keys(current_tab(app))),
      // With no room, no row ranks; a row keyed 0 is still noted, and turned away.
      worst_key_(limit_ == 0 ? 0 : std::numeric_limits<std::uint64_t>::max()) {
    kept_.reserve(bounded_ ? static_cast<std::size_t>(limit_) : app.rows.size());
}

void RankScan::scan_all() { scan(0, tab_bits_.size()); }

void RankScan::offer_listed(std::size_t first, std::size_t stop) {
    for (std::size_t place = first; place < stop; ++place) {
        if ((tab_bits_[place] & bit_) != 0) offer(place);
    }
}

void RankScan::offer_listed_by_column(std::size_t first, std::size_t stop) {
    // The rows lie too far apart for the hardware to fetch them ahead in
    // time: the member the key is made from is asked for 16 rows ahead.
    const std::size_t ahead = 16 * sizeof(SymbolRow) + column_member_offset(sort_->column);
    for (std::size_t place = first; place < stop; ++place) {
        base::prefetch_ahead(&app_.rows[place], ahead);
        if ((tab_bits_[place] & bit_) != 0) offer(place);
    }
}

bool RankScan::before(const Ranked& a, const Ranked& b) const {
    if (a.key != b.key) return a.key < b.key;
    if (sort_) return before_in_column_tie(a, b);
    // Equal text keys share their first eight bytes; the rest decides.
    if (by_text_) {
        const int order = std::string_view{app_.rows[a.place].sym}.compare(app_.rows[b.place].sym);
        if (order != 0) return order < 0;
    }
    return a.place < b.place;
}

bool RankScan::before_in_column_tie(const Ranked& a, const Ranked& b) const {
    const std::string_view a_sym = app_.rows[a.place].sym;
    const std::string_view b_sym = app_.rows[b.place].sym;
    // Equal symbol keys share their first eight bytes; the rest decides.
    if (sort_->column == SortColumn::Sym) {
        const int order = a_sym.compare(b_sym);
        if (order != 0) return sort_->ascending ? order < 0 : order > 0;
    }
    // Then the tab's own order (whose text key the symbol settles too), then the symbol.
    if (keys_[a.place] != keys_[b.place]) return keys_[a.place] < keys_[b.place];
    const int order = a_sym.compare(b_sym);
    if (order != 0) return order < 0;
    return a.place < b.place;
}

// Places follow the visiting order, so ordering by key, then by place, is a
// strict total order that equals a stable sort by the tab's comparison: the
// rows kept, and their order, do not depend on which rows were offered first.
void RankScan::offer(std::size_t place) {
    const std::uint64_t key = sort_ ? column_key(*sort_, app_.rows[place]) : keys_[place];
    if (key > worst_key_ || limit_ == 0) return;
    const auto heap_order = [this](const Ranked& a, const Ranked& b) { return before(a, b); };
    const Ranked ranked{key, place};
    if (bounded_ && kept_.size() == limit_) {
        if (!before(ranked, kept_.front())) return;
        std::pop_heap(kept_.begin(), kept_.end(), heap_order);
        kept_.back() = ranked;
        std::push_heap(kept_.begin(), kept_.end(), heap_order);
        worst_key_ = kept_.front().key;
    } else {
        kept_.push_back(ranked);
        if (bounded_) {
            std::push_heap(kept_.begin(), kept_.end(), heap_order);
            if (kept_.size() == limit_) worst_key_ = kept_.front().key;
        }
    }
}

std::uint64_t RankScan::listed() const { return count_rows(app_); }

std::vector<const SymbolRow*> RankScan::window(std::uint64_t first, std::uint64_t count) {
    if (!sorted_) {
        if (searching_) {
            visit_listed(app_, [this](std::size_t place) {
                offer(place);
                return true;
            });
        }
        const auto heap_order = [this](const Ranked& a, const Ranked& b) { return before(a, b); };
        if (bounded_) {
            std::sort_heap(kept_.begin(), kept_.end(), heap_order);
        } else {
            std::sort(kept_.begin(), kept_.end(), heap_order);
        }
        sorted_ = true;
    }
    const std::size_t from = static_cast<std::size_t>(std::min<std::uint64_t>(first, kept_.size()));
    const std::size_t to = from + static_cast<std::size_t>(std::min<std::uint64_t>(count, kept_.size() - from));
    std::vector<const SymbolRow*> rows;
    rows.reserve(to - from);
    for (std::size_t i = from; i < to; ++i) rows.push_back(&app_.rows[kept_[i].place]);
    return rows;
}

}  // namespace tv::model
