#include "model/row_map.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>

#include "base/utf8.hpp"
#include "model/upper_case.hpp"

namespace tv::model {

namespace {

std::atomic<std::uint64_t> last_revision{0};

// Moves the count of each bit that differs between a row's `before` and `after`.
template <std::size_t N>
void count_bit_changes(std::array<std::uint64_t, N>& counts, std::uint64_t before, std::uint64_t after) {
    for (std::uint64_t changed = before ^ after; changed != 0; changed &= changed - 1) {
        const auto bit = static_cast<std::size_t>(std::countr_zero(changed));
        if ((after >> bit & 1u) != 0) {
            ++counts[bit];
        } else {
            --counts[bit];
        }
    }
}

}  // namespace

std::size_t RowMap::probe(std::string_view sym, std::size_t hash) const {
    const std::size_t mask = slots_.size() - 1;
    const auto tag = static_cast<std::uint32_t>(hash >> 32);
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& slot = slots_[i];
        if (slot.place == empty_place || (slot.tag == tag && rows_[slot.place].sym == sym)) return i;
    }
}

std::size_t RowMap::slot_count(std::size_t rows) {
    std::size_t size = 16;
    while (size < rows * 2) size *= 2;
    return size;
}

void RowMap::reset_slots(std::size_t rows) { slots_.assign(slot_count(rows), Slot{empty_place, 0}); }

const SymbolRow* RowMap::find(std::string_view sym) const {
    if (slots_.empty()) return nullptr;
    const Slot& slot = slots_[probe(sym, SeededHash{}(sym))];
    return slot.place == empty_place ? nullptr : &rows_[slot.place];
}

const SymbolRow& RowMap::at(std::string_view sym) const {
    const SymbolRow* row = find(sym);
    if (row == nullptr) throw std::out_of_range("RowMap::at: no row for the symbol");
    return *row;
}

void RowMap::mark_changed() { revision_ = last_revision.fetch_add(1, std::memory_order_relaxed) + 1; }

void RowMap::resize_descriptions(std::size_t rows) {
    summary_facts_.resize(rows);
    flags_.resize(rows);
    tab_bits_.resize(rows);
    for (std::vector<std::uint64_t>& keys : tab_keys_) keys.resize(rows);
    name_spans_.resize(rows);
}

void RowMap::describe(std::size_t place, std::uint32_t replaced_sector) {
    const SymbolRow& row = rows_[place];
    std::uint32_t sector = SectorTable::none;
    if (row.sector && replaced_sector != SectorTable::none && sectors_.text(replaced_sector) == *row.sector) {
        // A symbol seldom changes sector: the replaced row's number is kept
        // without looking the text up.
        sector = replaced_sector;
    } else {
        if (row.sector) sector = sectors_.acquire(*row.sector);
        sectors_.release(replaced_sector);
    }
    summary_facts_[place] = make_summary_facts(row, sector);
    const std::uint8_t flags = make_row_flags(row);
    count_bit_changes(flag_counts_, flags_[place], flags);
    flags_[place] = flags;
    const TabBits bits = model::tab_bits(row);
    count_bit_changes(tab_counts_, tab_bits_[place], bits);
    tab_bits_[place] = bits;
    for (std::size_t tab = 0; tab < TABS.size(); ++tab) {
        // A ranking then passes over the rows a tab does not list by their key alone.
        tab_keys_[tab][place] =
            (bits >> tab & 1u) != 0 ? tab_key(TABS[tab], row) : std::numeric_limits<std::uint64_t>::max();
    }
    describe_name(place);
}

void RowMap::describe_name(std::size_t place) {
    const SymbolRow& row = rows_[place];
    NameSpan& span = name_spans_[place];
    name_buffer_.clear();
    if (row.name) upper_case_into(*row.name, name_buffer_);
    // The search matches the name as the screen draws it.
    if (!base::is_drawn_unchanged(name_buffer_)) name_buffer_ = base::drawn_text(name_buffer_);
    if (name_buffer_.size() <= span.length) {
        // A symbol seldom changes its name: the text goes where it lay.
        std::memcpy(upper_names_.data() + span.offset, name_buffer_.data(), name_buffer_.size());
        replaced_name_bytes_ += span.length - name_buffer_.size();
        span.length = name_buffer_.size();
    } else {
        // The span changes only once the text is stored, so that a failed
        // allocation leaves it naming the name it had.
        const std::size_t offset = upper_names_.size();
        upper_names_ += name_buffer_;
        replaced_name_bytes_ += span.length;
        span = NameSpan{offset, name_buffer_.size()};
    }
    if (replaced_name_bytes_ > upper_names_.size() / 2) pack_names();
}

void RowMap::pack_names() {
    // Built apart, then the spans are moved, which cannot fail.
    std::string packed;
    try {
        packed.reserve(upper_names_.size() - replaced_name_bytes_);
    } catch (const std::bad_alloc&) {
        return;  // the replaced bytes stay; the next name stored tries again
    }
    for (const NameSpan& span : name_spans_) packed.append(upper_names_, span.offset, span.length);
    std::size_t offset = 0;
    for (NameSpan& span : name_spans_) {
        span.offset = offset;
        offset += span.length;
    }
    upper_names_.swap(packed);
    replaced_name_bytes_ = 0;
}

void RowMap::upsert(SymbolRow&& row) {
    if ((rows_.size() + 1) * 2 > slots_.size()) {
        reset_slots(std::max<std::size_t>(rows_.size() + 1, slots_.size()));
        for (std::size_t place = 0; place < rows_.size(); ++place) {
            const std::size_t hash = SeededHash{}(rows_[place].sym);
            slots_[probe(rows_[place].sym, hash)] = slot_for(place, hash);
        }
    }
    mark_changed();
    const std::size_t hash = SeededHash{}(row.sym);
    Slot& slot = slots_[probe(row.sym, hash)];
    if (slot.place != empty_place) {
        const std::uint32_t replaced_sector = summary_facts_[slot.place].sector;
        rows_[slot.place] = std::move(row);
        describe(slot.place, replaced_sector);
        return;
    }
    // The description's room, then the row, then its slot: should an
    // allocation fail, every slot names a stored row and every row has room
    // for its description.
    resize_descriptions(rows_.size() + 1);
    rows_.push_back(std::move(row));
    slot = slot_for(rows_.size() - 1, hash);
    describe(rows_.size() - 1, SectorTable::none);
}

void RowMap::assign(std::vector<SymbolRow>&& rows) {
    // Built apart and swapped in: should an allocation fail half way, this
    // map keeps its rows, their index and their descriptions as they were.
    RowMap fresh;
    fresh.build(rows);
    swap(fresh);
    rows.swap(fresh.rows_);  // the replaced rows, for the caller to free
}

void RowMap::build(std::vector<SymbolRow>& rows) {
    slots_.reserve(slot_count(rows.size()));
    rows_.swap(rows);
    reset_slots(rows_.size());
    // Compacts in place: each first occurrence moves down to the next free
    // place, each later duplicate overwrites the row its symbol already holds.
    // Without duplicates nothing moves. Probing compares only the kept rows,
    // which all lie below the current one.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const std::size_t hash = SeededHash{}(rows_[i].sym);
        Slot& slot = slots_[probe(rows_[i].sym, hash)];
        if (slot.place != empty_place) {
            rows_[slot.place] = std::move(rows_[i]);
            continue;
        }
        slot = slot_for(kept, hash);
        if (kept != i) rows_[kept] = std::move(rows_[i]);
        ++kept;
    }
    rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(kept), rows_.end());
    mark_changed();
    sectors_.clear();
    std::size_t name_bytes = 0;
    for (std::size_t place = 0; place < kept; ++place) {
        if (rows_[place].name) name_bytes += rows_[place].name->size();
    }
    upper_names_.reserve(name_bytes);
    resize_descriptions(kept);
    for (std::size_t place = 0; place < kept; ++place) describe(place, SectorTable::none);
}

void RowMap::refill(std::size_t count, const RowSource& next_row) {
    rows_.reserve(count);
    slots_.reserve(slot_count(count));
    summary_facts_.reserve(count);
    flags_.reserve(count);
    tab_bits_.reserve(count);
    for (std::vector<std::uint64_t>& keys : tab_keys_) keys.reserve(count);
    name_spans_.reserve(count);
    const std::size_t old_size = rows_.size();
    try {
        mark_changed();
        std::size_t kept = 0;
        const auto index_kept_rows = [&] {
            reset_slots(count);
            for (std::size_t place = 0; place < kept; ++place) {
                const std::size_t hash = SeededHash{}(rows_[place].sym);
                slots_[probe(rows_[place].sym, hash)] = slot_for(place, hash);
            }
        };
        // While the rows come in the order they lie in (a snapshot of the
        // same market), the index already names each at its place.
        bool same_order = true;
        std::string replaced_sym;
        for (std::size_t i = 0; i < count; ++i) {
            SymbolRow& row = kept < rows_.size() ? rows_[kept] : rows_.emplace_back();
            if (same_order && kept < old_size) replaced_sym.assign(row.sym);
            next_row(row);
            if (same_order) {
                if (kept < old_size && row.sym == replaced_sym) {
                    ++kept;
                    continue;
                }
                same_order = false;
                index_kept_rows();
            }
            // As build(): a later duplicate takes the place of its symbol's
            // first row, here by exchange, so the row it leaves is written over next.
            const std::size_t hash = SeededHash{}(row.sym);
            Slot& slot = slots_[probe(row.sym, hash)];
            if (slot.place != empty_place) {
                std::swap(rows_[slot.place], row);
                continue;
            }
            slot = slot_for(kept, hash);
            ++kept;
        }
        rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(kept), rows_.end());
        if (same_order && kept != old_size) index_kept_rows();

        // Each place's description is replaced as an upsert replaces it; the
        // places past the new end give back what theirs counted.
        for (std::size_t place = kept; place < old_size; ++place) {
            count_bit_changes(flag_counts_, flags_[place], 0);
            count_bit_changes(tab_counts_, tab_bits_[place], 0);
            sectors_.release(summary_facts_[place].sector);
            replaced_name_bytes_ += name_spans_[place].length;
        }
        const std::size_t described = std::min(old_size, kept);
        resize_descriptions(kept);
        for (std::size_t place = 0; place < kept; ++place)
            describe(place, place < described ? summary_facts_[place].sector : SectorTable::none);
        if (replaced_name_bytes_ > upper_names_.size() / 2) pack_names();  // when no name was stored to do it
    } catch (...) {
        RowMap().swap(*this);
        mark_changed();
        throw;
    }
}

void RowMap::swap(RowMap& other) noexcept {
    rows_.swap(other.rows_);
    slots_.swap(other.slots_);
    summary_facts_.swap(other.summary_facts_);
    flags_.swap(other.flags_);
    tab_bits_.swap(other.tab_bits_);
    tab_keys_.swap(other.tab_keys_);
    tab_counts_.swap(other.tab_counts_);
    flag_counts_.swap(other.flag_counts_);
    upper_names_.swap(other.upper_names_);
    name_spans_.swap(other.name_spans_);
    std::swap(replaced_name_bytes_, other.replaced_name_bytes_);
    std::swap(sectors_, other.sectors_);
    std::swap(revision_, other.revision_);
}

}  // namespace tv::model
