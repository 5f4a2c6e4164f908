#include "model/row_map.hpp"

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

const SymbolRow* RowMap::find(std::string_view sym) const {
    auto it = index_.find(sym);
    return it == index_.end() ? nullptr : &rows_[it->second];
}

SymbolRow* RowMap::find(std::string_view sym) {
    auto it = index_.find(sym);
    return it == index_.end() ? nullptr : &rows_[it->second];
}

const SymbolRow& RowMap::at(std::string_view sym) const {
    const SymbolRow* row = find(sym);
    if (row == nullptr) throw std::out_of_range("RowMap::at: no row for the symbol");
    return *row;
}

SymbolRow& RowMap::at(std::string_view sym) {
    return const_cast<SymbolRow&>(std::as_const(*this).at(sym));
}

void RowMap::clear() {
    rows_.clear();
    index_.clear();
}

void RowMap::upsert(SymbolRow&& row) {
    auto [it, inserted] = index_.try_emplace(row.sym, static_cast<std::uint32_t>(rows_.size()));
    if (inserted) {
        rows_.push_back(std::move(row));
    } else {
        rows_[it->second] = std::move(row);
    }
}

void RowMap::assign(std::vector<SymbolRow>&& rows) {
    index_.clear();
    index_.reserve(rows.size());
    rows_.swap(rows);
    // Compacts in place: each first occurrence moves down to the next free
    // place, each later duplicate overwrites the row its symbol already holds.
    // Without duplicates nothing moves.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        auto [it, inserted] = index_.try_emplace(rows_[i].sym, static_cast<std::uint32_t>(kept));
        const std::size_t place = inserted ? kept++ : it->second;
        if (place != i) rows_[place] = std::move(rows_[i]);
    }
    rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(kept), rows_.end());
}
