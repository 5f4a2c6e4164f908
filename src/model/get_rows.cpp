#include "model/get_rows.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <string_view>

#include "model/row_search.hpp"
#include "model/tabs.hpp"

namespace {

// The text key is compared in one direction only.
static_assert(std::ranges::all_of(TABS, [](const Tab& tab) { return tab.sort_key != SortKey::Symbol || tab.ascending; }));

const Tab& current_tab(const App& app) {
    return TABS[app.tab < TABS.size() ? app.tab : 0];
}

bool passes(const Tab& tab, RowSearch& search, const SymbolRow& row) {
    return tab.filter(row) && row.last > 0 && search.matches(row);
}

// Numeric keys become unsigned integers in the tab's display order, so that one
// integer comparison decides.
std::uint64_t ordered(std::int64_t value) {
    return static_cast<std::uint64_t>(value) ^ (std::uint64_t{1} << 63);
}

std::uint64_t ordered(double value, bool absolute) {
    // Not-a-number has no place among numbers; it ranks with 0 (as an absent
    // value does) so that the order stays total. -0 equals 0.
    if (std::isnan(value) || value == 0) {
        value = 0.0;
    }
    if (absolute) {
        value = std::fabs(value);
    }
    const auto bits = std::bit_cast<std::uint64_t>(value);
    // IEEE 754 bits order positives upwards and negatives downwards.
    return (bits >> 63) != 0 ? ~bits : bits | (std::uint64_t{1} << 63);
}

std::uint64_t numeric_key(const Tab& tab, const SymbolRow& row) {
    std::uint64_t key = 0;
    switch (tab.sort_key) {
        case SortKey::Volume: key = ordered(row.vol); break;
        case SortKey::Change: key = ordered(row.chg.value_or(0.0), tab.absolute); break;
        case SortKey::Gap: key = ordered(row.gap.value_or(0.0), tab.absolute); break;
        case SortKey::Trades: key = ordered(row.tc); break;
        case SortKey::HodCount: key = row.hodc; break;
        case SortKey::VolPerMin: key = ordered(row.vpm); break;
        case SortKey::Symbol: break;
    }
    return tab.ascending ? key : ~key;
}

// Calls `visit` on every row in stored order until it returns false.
template <class Visit>
void visit_rows(const App& app, Visit visit) {
    for (const SymbolRow& row : app.rows) {
        if (!visit(row)) {
            return;
        }
    }
}

// A passing row with its sort key and its visiting position. Ordering by key,
// then by position, is a strict total order that equals a stable sort by key,
// so any sorting or selecting algorithm gives exactly the stable result.
template <class Key>
struct Ranked {
    Key key;
    std::uint64_t visit;
    const SymbolRow* row;
};

bool before(const Ranked<std::uint64_t>& a, const Ranked<std::uint64_t>& b) {
    return a.key != b.key ? a.key < b.key : a.visit < b.visit;
}

bool before(const Ranked<std::string_view>& a, const Ranked<std::string_view>& b) {
    const int order = a.key.compare(b.key);  // byte-wise, prefix first
    return order != 0 ? order < 0 : a.visit < b.visit;
}

// Keeps only the best `max_rows` rows while visiting (a max-heap whose top is the
// worst kept row), so the work is one pass plus log(max_rows) per improvement and
// only the listed rows are copied.
template <class Key, class MakeKey>
std::vector<SymbolRow> select_rows(const App& app, const Tab& tab, MakeKey make_key) {
    const std::uint64_t limit = app.max_rows;
    if (limit == 0) {
        return {};
    }
    RowSearch search{app.search};
    const auto order = [](const Ranked<Key>& a, const Ranked<Key>& b) { return before(a, b); };
    const bool bounded = limit < app.rows.size();
    std::vector<Ranked<Key>> kept;
    if (bounded) {
        kept.reserve(limit);
    }
    std::uint64_t visit = 0;
    visit_rows(app, [&](const SymbolRow& row) {
        if (!passes(tab, search, row)) {
            return true;
        }
        const Ranked<Key> ranked{make_key(row), visit++, &row};
        if (!bounded) {
            kept.push_back(ranked);
        } else if (kept.size() < limit) {
            kept.push_back(ranked);
            std::push_heap(kept.begin(), kept.end(), order);
        } else if (before(ranked, kept.front())) {
            std::pop_heap(kept.begin(), kept.end(), order);
            kept.back() = ranked;
            std::push_heap(kept.begin(), kept.end(), order);
        }
        return true;
    });
    if (bounded) {
        std::sort_heap(kept.begin(), kept.end(), order);
    } else {
        std::sort(kept.begin(), kept.end(), order);
    }
    std::vector<SymbolRow> rows;
    rows.reserve(kept.size());
    for (const Ranked<Key>& ranked : kept) {
        rows.push_back(*ranked.row);
    }
    return rows;
}

}  // namespace

std::vector<SymbolRow> get_rows(const App& app) {
    const Tab& tab = current_tab(app);
    if (tab.sort_key == SortKey::Symbol) {
        return select_rows<std::string_view>(app, tab, [](const SymbolRow& row) { return std::string_view{row.sym}; });
    }
    return select_rows<std::uint64_t>(app, tab, [&tab](const SymbolRow& row) { return numeric_key(tab, row); });
}

std::uint64_t count_rows(const App& app) {
    const Tab& tab = current_tab(app);
    RowSearch search{app.search};
    std::uint64_t count = 0;
    if (app.max_rows == 0) {
        return 0;
    }
    visit_rows(app, [&](const SymbolRow& row) {
        if (passes(tab, search, row)) {
            ++count;
        }
        return count < app.max_rows;
    });
    return count;
}
