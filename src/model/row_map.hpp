#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/row_facts.hpp"
#include "model/sector_table.hpp"
#include "model/seeded_hash.hpp"
#include "model/symbol_row.hpp"
#include "model/tabs.hpp"

namespace tv::model {

// Writes the next row of a list into the given row, every member of it.
using RowSource = std::function<void(SymbolRow&)>;

// Every known row, one per symbol. The rows lie contiguously in first-insertion
// order (the order every pass visits them in); an index maps each symbol to
// its place. The index holds no keys of its own, so rebuilding it for a
// snapshot allocates nothing per row.
// Beside each row, at the same place, lies what the per-frame passes read of
// it (its facts and flags, the tabs that list it, its key in each tab's
// order and its upper-cased name), made whenever the row is stored, so that a
// frame streams through a few bytes per row instead of whole rows; rows are
// therefore read-only from outside.
class RowMap {
public:
    using const_iterator = std::vector<SymbolRow>::const_iterator;

    const_iterator begin() const { return rows_.begin(); }
    const_iterator end() const { return rows_.end(); }
    const SymbolRow& operator[](std::size_t place) const { return rows_[place]; }

    std::size_t size() const { return rows_.size(); }
    bool empty() const { return rows_.empty(); }

    // nullptr when the symbol is absent.
    const SymbolRow* find(std::string_view sym) const;
    bool contains(std::string_view sym) const { return find(sym) != nullptr; }
    // Throws std::out_of_range when the symbol is absent.
    const SymbolRow& at(std::string_view sym) const;

    // One entry per row, in the rows' order. (The vectors may hold room for
    // one more, left by an append whose allocation failed.)
    std::span<const SummaryFacts> summary_facts() const { return {summary_facts_.data(), rows_.size()}; }
    std::span<const std::uint8_t> flags() const { return {flags_.data(), rows_.size()}; }
    std::span<const TabBits> tab_bits() const { return {tab_bits_.data(), rows_.size()}; }
    // A row that tab `tab` does not list has the largest key there.
    std::span<const std::uint64_t> tab_keys(std::size_t tab) const { return {tab_keys_[tab].data(), rows_.size()}; }
    // How many rows tab `tab` lists.
    std::uint64_t tab_count(std::size_t tab) const { return tab_counts_[tab]; }
    // How many rows have the flag `flag` (one of row_flags) set.
    std::uint64_t flag_count(std::uint8_t flag) const { return flag_counts_[std::countr_zero(flag)]; }
    // The sector numbers in `summary_facts()`.
    const SectorTable& sectors() const { return sectors_; }
    // The row's name upper-cased and as drawn (base::drawn_text), for the
    // search; empty without a name, which the search treats alike.
    std::string_view upper_name(std::size_t place) const {
        const NameSpan& span = name_spans_[place];
        return {upper_names_.data() + span.offset, span.length};
    }
    // The bytes holding every upper-cased name, replaced ones included, for checks.
    std::size_t upper_names_bytes() const { return upper_names_.size(); }

    // Every change of the rows takes a number never used before in the
    // process, so two maps with the same revision hold the same rows.
    std::uint64_t revision() const { return revision_; }

    // Replaces the whole stored row of its symbol in place, or appends it.
    void upsert(SymbolRow&& row);
    // Replaces every row with `rows`, as if each were upserted in list order
    // into an empty map: a later row of the same symbol wins and takes the place
    // of the first. The vector's storage is taken over, not copied, and the
    // earlier rows are left in `rows`: freeing 100,000 rows takes milliseconds,
    // which the caller can spend after letting go of the state mutex.
    void assign(std::vector<SymbolRow>&& rows);
    // Replaces every row with the `count` rows `next_row` writes, as assign()
    // does with them, but in place: each row is written over a stored one,
    // whose texts' storage serves again, and the descriptions are made again
    // where they lie. Room for `count` rows is made first, so a failure to
    // allocate it changes nothing; should a later allocation fail (a text
    // longer than the one it replaces, a new sector), the map is emptied and
    // the failure passed on.
    void refill(std::size_t count, const RowSource& next_row);
    // Exchanges the whole contents, descriptions and revision included.
    void swap(RowMap& other) noexcept;

private:
    // Open addressing with linear probing. A slot holds the place of a row in
    // `rows_` and the high half of its symbol's hash, so most probes settle
    // without reading the row. Rows are never removed one at a time, so no
    // tombstones are needed.
    struct Slot {
        std::uint32_t place;
        std::uint32_t tag;
    };
    // Where a row's upper-cased name lies in `upper_names_`.
    struct NameSpan {
        std::size_t offset = 0;
        std::size_t length = 0;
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
    // assign() into this map, which must be empty; leaves `rows` empty.
    void build(std::vector<SymbolRow>& rows);
    // Makes what lies beside the row at `place`, which replaced a row of
    // sector number `replaced_sector` (or none); the entries must exist.
    void describe(std::size_t place, std::uint32_t replaced_sector);
    // Stores the upper-cased name of the row at `place`: where its last one
    // lay when it fits there, else at the end.
    void describe_name(std::size_t place);
    // Drops the replaced names' bytes, keeping the rows' order.
    void pack_names();
    void resize_descriptions(std::size_t rows);
    void mark_changed();

    std::vector<SymbolRow> rows_;
    std::vector<Slot> slots_;
    std::vector<SummaryFacts> summary_facts_;
    std::vector<std::uint8_t> flags_;
    std::vector<TabBits> tab_bits_;
    std::array<std::vector<std::uint64_t>, TABS.size()> tab_keys_;
    std::array<std::uint64_t, TABS.size()> tab_counts_{};
    std::array<std::uint64_t, 8> flag_counts_{};  // by the flag's bit
    // Every row's upper-cased name, back to back, so that a search streams
    // through them rather than visiting each name's own memory and
    // upper-casing it every frame. Names that no longer fit where they lay
    // leave their bytes behind until those are half of the whole.
    std::string upper_names_;
    std::vector<NameSpan> name_spans_;
    std::size_t replaced_name_bytes_ = 0;
    std::string name_buffer_;  // reused for every name
    SectorTable sectors_;
    std::uint64_t revision_ = 0;
};

}  // namespace tv::model
