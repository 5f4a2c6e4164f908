#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/symbol_row.hpp"

// Hashes symbol texts with a seed drawn once per process, so a feed cannot
// predict bucket collisions.
struct SeededHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const noexcept;
};

// Every known row, one per symbol. The rows lie contiguously in first-insertion
// order, because each frame walks all of them twice and a walk over scattered
// hash nodes costs a cache miss per row; an index maps each symbol to its place.
// The index holds no keys of its own, so rebuilding it for a snapshot
// allocates nothing per row.
// A row's `sym` must not be changed through a mutable reference: the index
// would no longer find it.
class RowMap {
public:
    using iterator = std::vector<SymbolRow>::iterator;
    using const_iterator = std::vector<SymbolRow>::const_iterator;

    iterator begin() { return rows_.begin(); }
    iterator end() { return rows_.end(); }
    const_iterator begin() const { return rows_.begin(); }
    const_iterator end() const { return rows_.end(); }

    std::size_t size() const { return rows_.size(); }
    bool empty() const { return rows_.empty(); }

    // nullptr when the symbol is absent.
    const SymbolRow* find(std::string_view sym) const;
    SymbolRow* find(std::string_view sym);
    bool contains(std::string_view sym) const { return find(sym) != nullptr; }
    // Throws std::out_of_range when the symbol is absent.
    const SymbolRow& at(std::string_view sym) const;
    SymbolRow& at(std::string_view sym);

    // Replaces the whole stored row of its symbol in place, or appends it.
    void upsert(SymbolRow&& row);
    // Replaces every row with `rows`, as if each were upserted in list order
    // into an empty map: a later row of the same symbol wins and takes the place
    // of the first. The vector's storage is taken over, not copied, and the
    // earlier rows are left in `rows`: freeing 100,000 rows takes milliseconds,
    // which the caller can spend after letting go of the state mutex.
    void assign(std::vector<SymbolRow>&& rows);

private:
    // Open addressing with linear probing. A slot holds the place of a row in
    // `rows_` and the high half of its symbol's hash, so most probes settle
    // without reading the row. Rows are never removed one at a time, so no
    // tombstones are needed.
    struct Slot {
        std::uint32_t place;
        std::uint32_t tag;
    };
    static constexpr std::uint32_t empty_place = UINT32_MAX;

    static Slot slot_for(std::size_t place, std::size_t hash) {
        return Slot{static_cast<std::uint32_t>(place), static_cast<std::uint32_t>(hash >> 32)};
    }
    // The slot holding `sym`, or the empty slot where it belongs.
    std::size_t probe(std::string_view sym, std::size_t hash) const;
    // Slots for `rows` rows at most half full.
    static std::size_t slot_count(std::size_t rows);
    // Empties the index and sizes it for `rows` rows.
    void reset_slots(std::size_t rows);

    std::vector<SymbolRow> rows_;
    std::vector<Slot> slots_;
};
