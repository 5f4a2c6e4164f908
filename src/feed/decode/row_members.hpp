#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "model/symbol_row.hpp"

namespace tv::feed {

// The members of a feed row: one line each, in the feed's key order (also the
// order of the positional row form). The decoder reads rows by this table and
// the companion tool writes them by it; a member's kind and whether it may be
// absent follow from its type in SymbolRow (std::optional: may be absent).

enum class MemberKind : std::uint8_t {
    text,     // JSON string
    float64,  // any number
    int64,    // integer within the signed 64-bit range
    count32,  // integer from 0 to 4294967295
};

using MemberPointer =
    std::variant<std::string SymbolRow::*, std::optional<std::string> SymbolRow::*, double SymbolRow::*,
                 std::optional<double> SymbolRow::*, std::int64_t SymbolRow::*,
                 std::optional<std::int64_t> SymbolRow::*, std::uint32_t SymbolRow::*>;

struct RowMember {
    std::string_view key;
    MemberKind kind;
    bool required;
    MemberPointer pointer;
};

namespace row_member_detail {

template <class T>
struct Stored {
    static constexpr bool required = true;
    using Value = T;
};
template <class T>
struct Stored<std::optional<T>> {
    static constexpr bool required = false;
    using Value = T;
};

template <class T>
constexpr MemberKind kind_of() {
    if constexpr (std::is_same_v<T, std::string>) return MemberKind::text;
    else if constexpr (std::is_same_v<T, double>) return MemberKind::float64;
    else if constexpr (std::is_same_v<T, std::int64_t>) return MemberKind::int64;
    else {
        static_assert(std::is_same_v<T, std::uint32_t>, "a row member is a string, a double or an integer");
        return MemberKind::count32;
    }
}

template <class T>
constexpr RowMember member(std::string_view key, T SymbolRow::*pointer) {
    return {key, kind_of<typename Stored<T>::Value>(), Stored<T>::required, pointer};
}

}  // namespace row_member_detail

inline constexpr auto row_members = [] {
    using row_member_detail::member;
    return std::array{
        member("sym", &SymbolRow::sym),
        member("name", &SymbolRow::name),
        member("last", &SymbolRow::last),
        member("chg", &SymbolRow::chg),
        member("vol", &SymbolRow::vol),
        member("rvol", &SymbolRow::rvol),
        member("float", &SymbolRow::float_),
        member("gap", &SymbolRow::gap),
        member("hod", &SymbolRow::hod),
        member("hodc", &SymbolRow::hodc),
        member("dvol", &SymbolRow::dvol),
        member("mcap", &SymbolRow::mcap),
        member("sector", &SymbolRow::sector),
        member("tc", &SymbolRow::tc),
        member("vpm", &SymbolRow::vpm),
    };
}();

inline constexpr std::size_t row_member_count = row_members.size();

// One bit per member, by index.
using MemberMask = std::uint16_t;
static_assert(row_member_count <= 16, "MemberMask holds one bit per member");

inline constexpr MemberMask required_members = [] {
    MemberMask mask = 0;
    for (std::size_t i = 0; i < row_member_count; ++i)
        if (row_members[i].required) mask |= MemberMask(1u << i);
    return mask;
}();

inline constexpr int no_member = -1;

namespace row_member_detail {

// Keys are found through a perfect hash made at compile time: a key's bytes
// packed into one integer, multiplied, and the top bits of the product name a
// slot that holds at most one member.
inline constexpr std::size_t max_key_size = 8;
inline constexpr int slot_bits = 6;

constexpr std::uint64_t packed(std::string_view key) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < key.size(); ++i) value |= std::uint64_t(static_cast<unsigned char>(key[i])) << (8 * i);
    return value;
}

constexpr std::size_t slot_of(std::uint64_t packed_key, std::uint64_t multiplier) {
    return static_cast<std::size_t>((packed_key * multiplier) >> (64 - slot_bits));
}

struct KeyTable {
    std::uint64_t multiplier = 0;
    std::array<std::int8_t, std::size_t{1} << slot_bits> member{};
    std::array<std::uint64_t, std::size_t{1} << slot_bits> key{};
};

// Tries multipliers from a fixed sequence (splitmix64) until one spreads
// the keys over distinct slots.
constexpr KeyTable make_key_table() {
    for (std::uint64_t state = 0;;) {
        state += 0x9E3779B97F4A7C15u;
        std::uint64_t mixed = (state ^ (state >> 30)) * 0xBF58476D1CE4E5B9u;
        mixed = (mixed ^ (mixed >> 27)) * 0x94D049BB133111EBu;
        const std::uint64_t multiplier = (mixed ^ (mixed >> 31)) | 1;
        KeyTable table{multiplier};
        table.member.fill(no_member);
        bool collision = false;
        for (std::size_t i = 0; i < row_member_count && !collision; ++i) {
            const std::string_view key = row_members[i].key;
            if (key.empty() || key.size() > max_key_size) throw "row keys are 1 to 8 bytes long";
            const std::size_t slot = slot_of(packed(key), multiplier);
            collision = table.member[slot] != no_member;
            table.member[slot] = static_cast<std::int8_t>(i);
            table.key[slot] = packed(key);
        }
        if (!collision) return table;
    }
}

inline constexpr KeyTable key_table = make_key_table();

}  // namespace row_member_detail

// Index of the member a row key names, or `no_member`. Keys are compared byte
// for byte; this runs for every key of every row.
inline int find_row_member(std::string_view key) {
    using namespace row_member_detail;
    if (key.empty() || key.size() > max_key_size) return no_member;
    const std::uint64_t value = packed(key);
    const std::size_t slot = slot_of(value, key_table.multiplier);
    const int index = key_table.member[slot];
    // A key with a trailing NUL packs like the key without it: the lengths tell.
    if (index == no_member || key_table.key[slot] != value || row_members[index].key.size() != key.size())
        return no_member;
    return index;
}

}  // namespace tv::feed
