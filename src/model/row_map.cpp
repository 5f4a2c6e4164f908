#include "model/row_map.hpp"

#include <algorithm>
#include <cstdint>
#include <random>
#include <stdexcept>
#include <utility>

namespace {

std::uint64_t process_seed() {
    static const std::uint64_t seed = [] {
        std::random_device device;
        return (std::uint64_t{device()} << 32) ^ device();
    }();
    return seed;
}

// splitmix64 finaliser: spreads every input bit over the whole word.
std::uint64_t mix(std::uint64_t x) {
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9ULL;
    x ^= x >> 27;
    x *= 0x94d049bb133111ebULL;
    x ^= x >> 31;
    return x;
}

}  // namespace

std::size_t SeededHash::operator()(std::string_view text) const noexcept {
    std::uint64_t h = process_seed() ^ text.size();
    for (unsigned char byte : text) {
        h = (h ^ byte) * 0x100000001b3ULL;
    }
    return static_cast<std::size_t>(mix(h));
}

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

SymbolRow* RowMap::find(std::string_view sym) {
    return const_cast<SymbolRow*>(std::as_const(*this).find(sym));
}

const SymbolRow& RowMap::at(std::string_view sym) const {
    const SymbolRow* row = find(sym);
    if (row == nullptr) throw std::out_of_range("RowMap::at: no row for the symbol");
    return *row;
}

SymbolRow& RowMap::at(std::string_view sym) {
    return const_cast<SymbolRow&>(std::as_const(*this).at(sym));
}

void RowMap::upsert(SymbolRow&& row) {
    if ((rows_.size() + 1) * 2 > slots_.size()) {
        reset_slots(std::max<std::size_t>(rows_.size() + 1, slots_.size()));
        for (std::size_t place = 0; place < rows_.size(); ++place) {
            const std::size_t hash = SeededHash{}(rows_[place].sym);
            slots_[probe(rows_[place].sym, hash)] = slot_for(place, hash);
        }
    }
    const std::size_t hash = SeededHash{}(row.sym);
    Slot& slot = slots_[probe(row.sym, hash)];
    if (slot.place != empty_place) {
        rows_[slot.place] = std::move(row);
        return;
    }
    // The row first: should its storage fail to grow, no slot names a place
    // that does not exist.
    rows_.push_back(std::move(row));
    slot = slot_for(rows_.size() - 1, hash);
}

void RowMap::assign(std::vector<SymbolRow>&& rows) {
    // Room for the index before anything changes: should that allocation
    // fail, the map keeps its rows and its index together.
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
}
