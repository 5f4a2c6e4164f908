#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "model/column_sort.hpp"
#include "model/symbol_row.hpp"
#include "model/tabs.hpp"

namespace tv::model {

// A row's figures for the market-wide summary (its counts, sector means and
// leaders), made when the row is stored, so that the summary's pass over every
// row streams through a few bytes each instead of whole rows. The row's flags
// lie in an array of their own beside these, which keeps them at 24 bytes.
struct SummaryFacts {
    double chg = 0;  // 0 when absent, so it is above 0 only when up and below only when down
    double dvol = 0;
    std::uint32_t hodc = 0;
    std::uint32_t sector = UINT32_MAX;  // the sector's number, or none

    bool operator==(const SummaryFacts&) const = default;
};
static_assert(sizeof(SummaryFacts) == 24);

namespace row_flags {
inline constexpr std::uint8_t listed = 1;         // last > 0
inline constexpr std::uint8_t has_chg = 2;        // chg present
inline constexpr std::uint8_t up = 4;             // chg > 0
inline constexpr std::uint8_t down = 8;           // chg < 0
inline constexpr std::uint8_t new_high = 16;      // hodc > 0
inline constexpr std::uint8_t long_symbol = 32;   // sym longer than long_symbol_bytes
inline constexpr std::uint8_t drawn_symbol = 64;  // sym drawn otherwise than stored (base::drawn_text)
}  // namespace row_flags

// Symbols of at most this many bytes fit the table's narrowest symbol column,
// whatever their characters; a longer one may not, and is flagged.
inline constexpr std::size_t long_symbol_bytes = 6;

SummaryFacts make_summary_facts(const SymbolRow& row, std::uint32_t sector);
std::uint8_t make_row_flags(const SymbolRow& row);

// One bit per tab, in the narrowest unsigned type that holds them all: a byte
// a row for up to eight tabs.
static_assert(TABS.size() <= 64, "one bit per tab in an integer");
using TabBits =
    std::conditional_t<TABS.size() <= 8, std::uint8_t,
                       std::conditional_t<TABS.size() <= 16, std::uint16_t,
                                          std::conditional_t<TABS.size() <= 32, std::uint32_t, std::uint64_t>>>;

// Bit `t` is set when tab `t` lists the row: its filter passes and `last` > 0.
TabBits tab_bits(const SymbolRow& row);

// The row's place in tab `tab`'s order as one number: smaller comes first.
// Numeric keys order exactly as the tab compares them, equal values giving
// equal keys. The text key holds the symbol's first eight bytes, big-endian
// and zero-padded, so a difference in the key is the byte-wise order and
// equal keys need the whole texts compared.
std::uint64_t tab_key(const Tab& tab, const SymbolRow& row);

// The row's place in the order `sort` as one number, made as tab_key makes
// its keys: smaller comes first, and the symbol's key holds its first eight
// bytes. An absent value has the largest key in either direction, which no
// value of a member that may be absent has.
std::uint64_t column_key(const ColumnSort& sort, const SymbolRow& row);

// Where in a row the member lies that column_key reads for `column`, in bytes
// from the row's start.
std::size_t column_member_offset(SortColumn column);

}  // namespace tv::model
