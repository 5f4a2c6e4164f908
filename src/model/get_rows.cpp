#include "model/get_rows.hpp"

#include <algorithm>
#include <limits>
#include <span>
#include <string_view>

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
std::uint8_t current_tab_bit(const App& app) { return static_cast<std::uint8_t>(1u << current_tab(app)); }

// Calls `visit` with the place of every row the current tab lists and the
// search matches, in stored order, until it returns false. The tab's filter
// and the price check were settled when each row was stored. `visit` runs
// once per row, so it is inlined into the loop rather than called.
template <class Visit>
[[gnu::always_inline]] inline void visit_listed(const App& app, Visit visit) {
    const std::uint8_t bit = current_tab_bit(app);
    const std::span<const std::uint8_t> tab_bits = app.rows.tab_bits();
    if (app.view.search.empty()) {
        for (std::size_t place = 0; place < tab_bits.size(); ++place) {
            if ((tab_bits[place] & bit) != 0 && !visit(place)) return;
        }
        return;
    }
    const RowSearch search{app.view.search};
    for (std::size_t place = 0; place < tab_bits.size(); ++place) {
        if ((tab_bits[place] & bit) != 0 && search.matches(app.rows[place].sym, app.rows.upper_name(place)) &&
            !visit(place)) {
            return;
        }
    }
}

// From `place` on, the first row the tab lists (bit `bit` of its tab bits)
// whose key is at most `worst_key`, or the end. The scan over every row is a
// loop of its own with its few values in registers: the rare work for a row
// that enters the kept ones would otherwise keep them on the stack.
[[gnu::always_inline]] inline std::size_t next_candidate(std::span<const std::uint8_t> tab_bits,
                                                         std::span<const std::uint64_t> keys, std::uint8_t bit,
                                                         std::uint64_t worst_key, std::size_t place) {
    const std::size_t end = tab_bits.size();
    const std::uint8_t* const bits = tab_bits.data();
    const std::uint64_t* const key = keys.data();
    while (place < end && ((bits[place] & bit) == 0 || key[place] > worst_key)) ++place;
    return place;
}

// A listed row with its key in the tab's order and its place. Places follow
// the visiting order, so ordering by key, then by place, is a strict total
// order that equals a stable sort by the tab's comparison: any sorting or
// selecting algorithm gives exactly the stable result.
struct Ranked {
    std::uint64_t key;
    std::size_t place;
};

// The first `limit` listed rows in the tab's order, as places.
std::vector<std::size_t> ranked_places(const App& app, std::uint64_t limit) {
    if (limit == 0) return {};
    const std::size_t tab = current_tab(app);
    const std::span<const std::uint64_t> keys = app.rows.tab_keys(tab);
    const bool by_text = TABS[tab].sort_key == SortKey::Symbol;
    // Equal text keys share their first eight bytes; the rest decides.
    const auto before = [&](const Ranked& a, const Ranked& b) {
        if (a.key != b.key) return a.key < b.key;
        if (by_text) {
            const int order = std::string_view{app.rows[a.place].sym}.compare(app.rows[b.place].sym);
            if (order != 0) return order < 0;
        }
        return a.place < b.place;
    };
    const bool bounded = limit < app.rows.size();
    std::vector<Ranked> kept;
    kept.reserve(bounded ? static_cast<std::size_t>(limit) : app.rows.size());
    // Bounded, a max-heap whose top is the worst kept row: one pass, plus
    // log(limit) for each row that enters. Most rows rank below the top,
    // which one comparison with the top's key, kept in a local, settles.
    std::uint64_t worst_key = std::numeric_limits<std::uint64_t>::max();
    const auto offer = [&](std::size_t place) __attribute__((always_inline)) {
        const std::uint64_t key = keys[place];
        if (key > worst_key) return true;
        const Ranked ranked{key, place};
        if (bounded && kept.size() == limit) {
            if (!before(ranked, kept.front())) return true;
            std::pop_heap(kept.begin(), kept.end(), before);
            kept.back() = ranked;
            std::push_heap(kept.begin(), kept.end(), before);
            worst_key = kept.front().key;
        } else {
            kept.push_back(ranked);
            if (bounded) {
                std::push_heap(kept.begin(), kept.end(), before);
                if (kept.size() == limit) worst_key = kept.front().key;
            }
        }
        return true;
    };
    if (app.view.search.empty()) {
        const std::uint8_t bit = current_tab_bit(app);
        const std::span<const std::uint8_t> tab_bits = app.rows.tab_bits();
        for (std::size_t place = next_candidate(tab_bits, keys, bit, worst_key, 0); place < tab_bits.size();
             place = next_candidate(tab_bits, keys, bit, worst_key, place + 1)) {
            offer(place);
        }
    } else {
        visit_listed(app, offer);
    }
    if (bounded) {
        std::sort_heap(kept.begin(), kept.end(), before);
    } else {
        std::sort(kept.begin(), kept.end(), before);
    }
    std::vector<std::size_t> places;
    places.reserve(kept.size());
    for (const Ranked& ranked : kept) places.push_back(ranked.place);
    return places;
}

}  // namespace

std::vector<const SymbolRow*> get_row_refs_window(const App& app, std::uint64_t first, std::uint64_t count) {
    const std::uint64_t end = std::min(app.max_rows, first > std::numeric_limits<std::uint64_t>::max() - count
                                                         ? std::numeric_limits<std::uint64_t>::max()
                                                         : first + count);
    if (first >= end) return {};
    const std::vector<std::size_t> places = ranked_places(app, end);
    std::vector<const SymbolRow*> rows;
    rows.reserve(places.size() - std::min<std::size_t>(places.size(), static_cast<std::size_t>(first)));
    for (auto i = static_cast<std::size_t>(first); i < places.size(); ++i) {
        rows.push_back(&app.rows[places[i]]);
    }
    return rows;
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
    std::uint64_t count = 0;
    if (app.max_rows == 0) return 0;
    visit_listed(app, [&](std::size_t) { return ++count < app.max_rows; });
    return count;
}

}  // namespace tv::model
