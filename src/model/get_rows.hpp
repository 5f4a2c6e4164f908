#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "base/prefetch.hpp"
#include "model/app.hpp"
#include "model/column_sort.hpp"
#include "model/row_facts.hpp"
#include "model/symbol_row.hpp"

namespace tv::model {

// The list the table draws: the rows of the current tab that pass its filter,
// have a positive `last` and match the search, in the tab's order (equal keys
// keep the order their symbols were first stored in), cut at `max_rows`. A
// column sort the user chose orders them instead, before the cut: absent
// values last, equal values in the tab's order, then by symbol.
// Copies, never references into the record. Call with the state mutex held.
std::vector<SymbolRow> get_rows(const App& app);

// The part of get_rows(app) from position `first`, at most `count` rows: only
// those rows are ranked in full and copied.
std::vector<SymbolRow> get_rows_window(const App& app, std::uint64_t first, std::uint64_t count);

// The same rows as get_rows_window, as pointers into the record instead of
// copies: for drawing, which reads them under the mutex it already holds.
// Valid until the mutex is released.
std::vector<const SymbolRow*> get_row_refs_window(const App& app, std::uint64_t first, std::uint64_t count);

// get_rows(app).size(), without sorting or copying any row.
std::uint64_t count_rows(const App& app);

// The symbols longer than long_symbol_bytes of the rows the current tab lists
// and the search matches, the `max_rows` cut aside: what may need a wider
// symbol column. Views into the record, valid while the mutex is held. Costs
// a pass over one byte per row when there is such a symbol at all.
std::vector<std::string_view> long_listed_symbols(const App& app);

// The ranking behind get_row_refs_window, which can be fed by a pass that
// visits every row anyway, so that a frame reads the rows once: the pass hands
// over the places in order, a block at a time, and the list is asked for once
// every place has been seen. With a search the blocks are ignored and the
// questions are answered by a ranking of their own. Call with the state mutex
// held, and keep it until the rows are drawn.
class RankScan {
public:
    // For the first `limit` rows of the list (it is never longer than max_rows).
    RankScan(const App& app, std::uint64_t limit);

    // The places [first, stop), after every place before `first`. A row the
    // tab does not list has the largest key, so once the list is full one
    // comparison of the key settles a row, and a group of rows none of which
    // ranks costs one branch.
    void scan(std::size_t first, std::size_t stop) {
        if (searching_) return;
        if (sort_) {
            offer_listed_by_column(first, stop);
            return;
        }
        constexpr std::size_t group = 8;
        const std::uint64_t* const keys = keys_.data();
        std::uint64_t worst = worst_key_;
        std::size_t place = first;
        for (; place + group <= stop; place += group) {
            // A group's keys fill one cache line; the keys 2 KiB ahead are asked for.
            base::prefetch_ahead(keys + place, 2048);
            bool any = worst == std::numeric_limits<std::uint64_t>::max();
            for (std::size_t k = 0; k < group; ++k) any |= keys[place + k] <= worst;
            if (any) [[unlikely]] {
                offer_listed(place, place + group);
                worst = worst_key_;
            }
        }
        offer_listed(place, stop);
    }
    // Every place at once, for a ranking on its own.
    void scan_all();

    // count_rows(app), once every place has been seen.
    std::uint64_t listed() const;
    // get_row_refs_window(app, first, count), once every place has been seen,
    // for a window that ends within `limit`.
    std::vector<const SymbolRow*> window(std::uint64_t first, std::uint64_t count);

private:
    // A listed row with its key in the list's order and its place.
    struct Ranked {
        std::uint64_t key;
        std::size_t place;
    };
    bool before(const Ranked& a, const Ranked& b) const;
    // before() for rows of equal keys in a chosen column sort.
    bool before_in_column_tie(const Ranked& a, const Ranked& b) const;
    // Keeps the row at `place`, which the tab lists, when it ranks among the first `limit`.
    void offer(std::size_t place);
    // Offers the rows the tab lists among the places [first, stop).
    void offer_listed(std::size_t first, std::size_t stop);
    // The same with a chosen column sort, whose keys are made from the rows.
    void offer_listed_by_column(std::size_t first, std::size_t stop);

    const App& app_;
    std::uint64_t limit_;
    bool searching_;
    bool by_text_;
    bool bounded_;
    // A chosen column sort, whose keys are made from the rows as they are offered.
    std::optional<ColumnSort> sort_;
    TabBits bit_;
    std::span<const TabBits> tab_bits_;
    std::span<const std::uint64_t> keys_;
    // Bounded, a max-heap whose top is the worst kept row, its key kept apart
    // so that most rows are settled by one comparison.
    std::vector<Ranked> kept_;
    std::uint64_t worst_key_;
    bool sorted_ = false;
};

}  // namespace tv::model
