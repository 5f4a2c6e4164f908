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

using MemberPointer = std::variant<std::string model::SymbolRow::*, std::optional<std::string> model::SymbolRow::*,
                                   double model::SymbolRow::*, std::optional<double> model::SymbolRow::*,
                                   std::int64_t model::SymbolRow::*, std::optional<std::int64_t> model::SymbolRow::*,
                                   std::uint32_t model::SymbolRow::*>;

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
    if constexpr (std::is_same_v<T, std::string>)
        return MemberKind::text;
    else if constexpr (std::is_same_v<T, double>)
        return MemberKind::float64;
    else if constexpr (std::is_same_v<T, std::int64_t>)
        return MemberKind::int64;
    else {
        static_assert(std::is_same_v<T, std::uint32_t>, "a row member is a string, a double or an integer");
        return MemberKind::count32;
    }
}

template <class T>
constexpr RowMember member(std::string_view key, T model::SymbolRow::*pointer) {
    return {key, kind_of<typename Stored<T>::Value>(), Stored<T>::required, pointer};
}

}  // namespace row_member_detail

inline constexpr auto row_members = [] {
    using row_member_detail::member;
    return std::array{
        member("sym", &model::SymbolRow::sym),       member("name", &model::SymbolRow::name),
        member("last", &model::SymbolRow::last),     member("chg", &model::SymbolRow::chg),
        member("vol", &model::SymbolRow::vol),       member("rvol", &model::SymbolRow::rvol),
        member("float", &model::SymbolRow::float_),  member("gap", &model::SymbolRow::gap),
        member("hod", &model::SymbolRow::hod),       member("hodc", &model::SymbolRow::hodc),
        member("dvol", &model::SymbolRow::dvol),     member("mcap", &model::SymbolRow::mcap),
        member("sector", &model::SymbolRow::sector), member("tc", &model::SymbolRow::tc),
        member("vpm", &model::SymbolRow::vpm),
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

inline constexpr auto all_members = MemberMask((1u << row_member_count) - 1);

inline constexpr int no_member = -1;

namespace row_member_detail {

// Keys are found through a perfect hash made at compile time: a key's bytes
// packed into one integer, multiplied, and the top bits of the product name a
// slot that holds at most one member.
inline constexpr std::size_t max_key_size = 8;
inline constexpr int slot_bits = 6;

constexpr std::uint64_t byte_at(const char* bytes, std::size_t at) { return static_cast<unsigned char>(bytes[at]); }

// Written out byte by byte, which compilers turn into one load.
constexpr std::uint64_t two_bytes_at(const char* bytes) { return byte_at(bytes, 0) | byte_at(bytes, 1) << 8; }
constexpr std::uint64_t four_bytes_at(const char* bytes) {
    return byte_at(bytes, 0) | byte_at(bytes, 1) << 8 | byte_at(bytes, 2) << 16 | byte_at(bytes, 3) << 24;
}

// Every byte of a key of 1 to 8 bytes in one integer, read as two windows
// that overlap unless the size is 4 or 8, so that no loop depends on the
// size. Keys of one size have distinct fingerprints; keys of different sizes
// may share one.
constexpr std::uint64_t fingerprint(std::string_view key) {
    const std::size_t size = key.size();
    const char* bytes = key.data();
    if (size >= 4) return four_bytes_at(bytes) | four_bytes_at(bytes + size - 4) << 32;
    if (size >= 2) return two_bytes_at(bytes) | two_bytes_at(bytes + size - 2) << 16;
    return size == 1 ? byte_at(bytes, 0) : 0;
}

constexpr std::size_t slot_of(std::uint64_t key_fingerprint, std::uint64_t multiplier) {
    return static_cast<std::size_t>((key_fingerprint * multiplier) >> (64 - slot_bits));
}

struct Slot {
    std::uint64_t fingerprint = 0;
    std::int8_t member = no_member;
    std::uint8_t size = 0;
};

struct KeyTable {
    std::uint64_t multiplier = 0;
    std::array<Slot, std::size_t{1} << slot_bits> slots{};
};

// Tries multipliers from a fixed sequence (splitmix64) until one spreads the
// keys over distinct slots.
constexpr KeyTable make_key_table() {
    for (std::uint64_t state = 0;;) {
        state += 0x9E3779B97F4A7C15u;
        std::uint64_t mixed = (state ^ (state >> 30)) * 0xBF58476D1CE4E5B9u;
        mixed = (mixed ^ (mixed >> 27)) * 0x94D049BB133111EBu;
        KeyTable table{(mixed ^ (mixed >> 31)) | 1};
        bool collision = false;
        for (std::size_t i = 0; i < row_member_count && !collision; ++i) {
            const std::string_view key = row_members[i].key;
            if (key.empty() || key.size() > max_key_size) throw "row keys are 1 to 8 bytes long";
            Slot& slot = table.slots[slot_of(fingerprint(key), table.multiplier)];
            collision = slot.member != no_member;
            slot = {fingerprint(key), static_cast<std::int8_t>(i), static_cast<std::uint8_t>(key.size())};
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
    if (key.size() > max_key_size) return no_member;
    const std::uint64_t value = fingerprint(key);
    const Slot& slot = key_table.slots[slot_of(value, key_table.multiplier)];
    return slot.fingerprint == value && slot.size == key.size() ? slot.member : no_member;
}

}  // namespace tv::feed
