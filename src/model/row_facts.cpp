/*
 * Derives each stored row's descriptions: summary figures, a flag byte, one bit per listing tab,
 * and 64-bit sort keys. A key maps a value to an unsigned integer whose ascending order is the
 * wanted order. A descending order complements every bit, so a single integer comparison ranks
 * rows for a tab or a column.
 */
#include "model/row_facts.hpp"

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

#include "base/utf8.hpp"

namespace tv::model {

namespace {

// Numeric keys become unsigned integers whose order is the natural one.
std::uint64_t ordered(std::int64_t value) { return static_cast<std::uint64_t>(value) ^ (std::uint64_t{1} << 63); }

// With `absolute`, 5 and -5 get the same key, so the tab ranks by magnitude.
std::uint64_t ordered(double value, bool absolute) {
    // Not-a-number has no place among numbers; it ranks with 0 (as an absent
    // value does) so that the order stays total. -0 equals 0.
    if (std::isnan(value) || value == 0) {
        value = 0.0;
    }
    if (absolute) {
        value = std::fabs(value);
    }
    // Worked case: 1.0 (0x3FF0000000000000) gains the top bit and becomes 0xBFF0000000000000,
    // above every negative, while -1.0 (0xBFF0000000000000) is complemented to 0x400FFFFFFFFFFFFF,
    // so a larger magnitude lands lower.
    const auto bits = std::bit_cast<std::uint64_t>(value);
    // IEEE 754 bits order positives upwards and negatives downwards.
    return (bits >> 63) != 0 ? ~bits : bits | (std::uint64_t{1} << 63);
}

// Example: "AB" keys as 0x4142000000000000, below "ABC"'s 0x4142430000000000, so a prefix sorts
// first. Texts that agree in their first eight bytes tie.
std::uint64_t text_prefix(const std::string& text) {
    unsigned char bytes[8] = {};
    // NOLINTNEXTLINE(bugprone-not-null-terminated-result): a sort key of bytes, not a string
    std::memcpy(bytes, text.data(), text.size() < 8 ? text.size() : 8);
    std::uint64_t key = 0;
    for (unsigned char byte : bytes) key = key << 8 | byte;
    return key;
}

}  // namespace

// An absent change counts as 0 here, neither up nor down.
SummaryFacts make_summary_facts(const SymbolRow& row, std::uint32_t sector) {
    SummaryFacts facts;
    facts.chg = row.chg.value_or(0.0);
    facts.dvol = row.dvol;
    facts.hodc = row.hodc;
    facts.sector = sector;
    return facts;
}

std::uint8_t make_row_flags(const SymbolRow& row) {
    std::uint8_t flags = 0;
    if (row.last > 0) flags |= row_flags::listed;
    if (row.chg) flags |= row_flags::has_chg;
    if (row.chg && *row.chg > 0) flags |= row_flags::up;
    if (row.chg && *row.chg < 0) flags |= row_flags::down;
    if (row.hodc != 0) flags |= row_flags::new_high;
    if (row.sym.size() > long_symbol_bytes) flags |= row_flags::long_symbol;
    if (!base::is_drawn_unchanged(row.sym)) flags |= row_flags::drawn_symbol;
    return flags;
}

TabBits tab_bits(const SymbolRow& row) {
    // A row without a positive last price is in no tab, whatever the filters say.
    if (!(row.last > 0)) return 0;
    TabBits bits = 0;
    for (std::size_t t = 0; t < TABS.size(); ++t) {
        if (TABS[t].filter(row)) bits |= static_cast<TabBits>(TabBits{1} << t);
    }
    return bits;
}

std::uint64_t tab_key(const Tab& tab, const SymbolRow& row) {
    std::uint64_t key = 0;
    switch (tab.sort_key) {
        case SortKey::Volume: key = ordered(row.vol); break;
        case SortKey::Change: key = ordered(row.chg.value_or(0.0), tab.absolute); break;
        case SortKey::Gap: key = ordered(row.gap.value_or(0.0), tab.absolute); break;
        case SortKey::Trades: key = ordered(row.tc); break;
        case SortKey::HodCount: key = row.hodc; break;
        case SortKey::VolPerMin: key = ordered(row.vpm); break;
        case SortKey::Symbol: key = text_prefix(row.sym); break;
    }
    // A descending tab complements the key: values 3 and 5 give ~3 > ~5, so 5 comes first.
    return tab.ascending ? key : ~key;
}

std::uint64_t column_key(const ColumnSort& sort, const SymbolRow& row) {
    const auto in_order = [&sort](std::uint64_t key) { return sort.ascending ? key : ~key; };
    // A present value's key, for a member that may be absent: no double's
    // key is 0 or the largest, so neither direction makes it the absent key.
    const auto figure = [&](const std::optional<double>& value) {
        // NaN is mapped to 0 before its bits are taken, so ordered() never yields 0 or all ones.
        // Neither direction can turn a present value into the maximum, and absent values sort
        // after every present one.
        return value ? in_order(ordered(*value, false)) : std::numeric_limits<std::uint64_t>::max();
    };
    switch (sort.column) {
        case SortColumn::Sym: return in_order(text_prefix(row.sym));
        case SortColumn::Last: return in_order(ordered(row.last, false));
        case SortColumn::Chg: return figure(row.chg);
        case SortColumn::Vol: return in_order(ordered(row.vol));
        case SortColumn::RVol: return figure(row.rvol);
        case SortColumn::Gap: return figure(row.gap);
        case SortColumn::Hod: return in_order(ordered(row.hod, false));
        case SortColumn::HodCount: return in_order(row.hodc);
        case SortColumn::DollarVol: return in_order(ordered(row.dvol, false));
        case SortColumn::Vpm: return in_order(ordered(row.vpm));
    }
    return 0;
}

std::size_t column_member_offset(SortColumn column) {
    // Offsets are measured on one static default row, as the distance from its start to the
    // member's address.
    static const SymbolRow row;
    const auto offset = [](const auto& member) {
        return static_cast<std::size_t>(reinterpret_cast<const char*>(&member) - reinterpret_cast<const char*>(&row));
    };
    switch (column) {
        case SortColumn::Sym: return offset(row.sym);
        case SortColumn::Last: return offset(row.last);
        case SortColumn::Chg: return offset(row.chg);
        case SortColumn::Vol: return offset(row.vol);
        case SortColumn::RVol: return offset(row.rvol);
        case SortColumn::Gap: return offset(row.gap);
        case SortColumn::Hod: return offset(row.hod);
        case SortColumn::HodCount: return offset(row.hodc);
        case SortColumn::DollarVol: return offset(row.dvol);
        case SortColumn::Vpm: return offset(row.vpm);
    }
    return 0;
}

}  // namespace tv::model
