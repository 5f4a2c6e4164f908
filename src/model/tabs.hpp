#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "model/symbol_row.hpp"

namespace tv::model {

// The member that orders a tab's rows, and how its values compare.
enum class SortKey : std::uint8_t {
    Volume,     // vol, signed integer
    Change,     // chg, float; absent counts as 0
    Gap,        // gap, float; absent counts as 0
    Trades,     // tc, signed integer
    HodCount,   // hodc, unsigned integer
    VolPerMin,  // vpm, signed integer
    Symbol,     // sym, byte-wise on the UTF-8 text
};

using RowFilter = bool (*)(const SymbolRow&);

// One view of the rows: a caption, which rows it lists and in what order.
struct Tab {
    std::string_view label;
    RowFilter filter;
    SortKey sort_key;
    bool ascending;  // smallest first
    bool absolute;   // compare magnitudes of a float key; no effect on other keys
};

bool no_filter(const SymbolRow& row);
bool gainers_filter(const SymbolRow& row);  // chg present and > 0
bool losers_filter(const SymbolRow& row);   // chg present and < 0
bool hod_filter(const SymbolRow& row);      // at least one new high of the day

inline constexpr auto TABS = std::to_array<Tab>({
    {"1:Volume", no_filter, SortKey::Volume, false, false},
    {"2:Gainers", gainers_filter, SortKey::Change, false, false},
    {"3:Losers", losers_filter, SortKey::Change, true, false},
    {"4:Gaps", no_filter, SortKey::Gap, false, true},
    {"5:Active", no_filter, SortKey::Trades, false, false},
    {"6:HOD", hod_filter, SortKey::HodCount, false, false},
    {"7:Vol/Min", no_filter, SortKey::VolPerMin, false, false},
    {"8:All", no_filter, SortKey::Symbol, true, false},
});

// Tab i is chosen by the digit key i + 1, which starts its label.
inline constexpr char first_tab_key = '1';
inline constexpr char last_tab_key = static_cast<char>(first_tab_key + TABS.size() - 1);
static_assert(!TABS.empty() && TABS.size() <= 9, "one digit key per tab");
static_assert(
    [] {
        for (std::size_t i = 0; i < TABS.size(); ++i) {
            if (TABS[i].label.empty() || TABS[i].label[0] != first_tab_key + static_cast<int>(i)) return false;
        }
        return true;
    }(),
    "each label starts with its key");

}  // namespace tv::model
