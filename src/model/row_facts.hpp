#pragma once

#include <cstdint>

#include "model/symbol_row.hpp"
#include "model/tabs.hpp"

namespace tv::model {

// What the summary reads of a row, made when the row is stored, so that a pass
// over every row streams through a few bytes each instead of whole rows.
struct RowFacts {
    double chg = 0;  // 0 when absent
    double dvol = 0;
    std::uint32_t hodc = 0;
    std::uint32_t sector = UINT32_MAX;  // the sector's number, or none
    std::uint8_t flags = 0;

    static constexpr std::uint8_t listed = 1;   // last > 0
    static constexpr std::uint8_t has_chg = 2;  // chg present
    static constexpr std::uint8_t up = 4;       // chg present and > 0
    static constexpr std::uint8_t down = 8;     // chg present and < 0

    bool operator==(const RowFacts&) const = default;
};

RowFacts make_row_facts(const SymbolRow& row, std::uint32_t sector);

// Bit `t` is set when tab `t` lists the row: its filter passes and `last` > 0.
std::uint8_t tab_bits(const SymbolRow& row);
static_assert(TABS.size() <= 8, "one bit per tab");

// The row's place in tab `tab`'s order as one number: smaller comes first.
// Numeric keys order exactly as the tab compares them, equal values giving
// equal keys. The text key holds the symbol's first eight bytes, big-endian
// and zero-padded, so a difference in the key is the byte-wise order and
// equal keys need the whole texts compared.
std::uint64_t tab_key(const Tab& tab, const SymbolRow& row);

}  // namespace tv::model
