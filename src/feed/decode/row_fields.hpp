#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace tv::feed {

// The fifteen keys of a feed row, in member order (also the order of the
// positional row form).
enum class FieldKind : std::uint8_t {
    text,     // JSON string
    float64,  // any number
    int64,    // integer within the signed 64-bit range
    count32,  // integer from 0 to 4294967295
};

struct RowField {
    std::string_view key;
    FieldKind kind;
    bool required;
};

inline constexpr std::size_t row_field_count = 15;

inline constexpr std::array<RowField, row_field_count> row_fields = {{
    {"sym", FieldKind::text, true},
    {"name", FieldKind::text, false},
    {"last", FieldKind::float64, true},
    {"chg", FieldKind::float64, false},
    {"vol", FieldKind::int64, true},
    {"rvol", FieldKind::float64, false},
    {"float", FieldKind::int64, false},
    {"gap", FieldKind::float64, false},
    {"hod", FieldKind::float64, true},
    {"hodc", FieldKind::count32, true},
    {"dvol", FieldKind::float64, true},
    {"mcap", FieldKind::float64, false},
    {"sector", FieldKind::text, false},
    {"tc", FieldKind::int64, true},
    {"vpm", FieldKind::int64, true},
}};

// One bit per field, by index.
using FieldMask = std::uint16_t;

inline constexpr FieldMask required_fields = [] {
    FieldMask mask = 0;
    for (std::size_t i = 0; i < row_field_count; ++i)
        if (row_fields[i].required) mask |= FieldMask(1u << i);
    return mask;
}();

inline constexpr int no_field = -1;

// Index of the field a row key names, or `no_field`. Keys are compared byte for
// byte; this runs for every key of every row, hence the switch on length first.
inline int find_row_field(std::string_view key) {
    auto is = [&](std::string_view name) { return std::memcmp(key.data(), name.data(), name.size()) == 0; };
    switch (key.size()) {
    case 2:
        return is("tc") ? 13 : no_field;
    case 3:
        switch (key[0]) {
        case 's': return is("sym") ? 0 : no_field;
        case 'c': return is("chg") ? 3 : no_field;
        case 'v': return is("vol") ? 4 : is("vpm") ? 14 : no_field;
        case 'g': return is("gap") ? 7 : no_field;
        case 'h': return is("hod") ? 8 : no_field;
        default: return no_field;
        }
    case 4:
        switch (key[0]) {
        case 'n': return is("name") ? 1 : no_field;
        case 'l': return is("last") ? 2 : no_field;
        case 'r': return is("rvol") ? 5 : no_field;
        case 'h': return is("hodc") ? 9 : no_field;
        case 'd': return is("dvol") ? 10 : no_field;
        case 'm': return is("mcap") ? 11 : no_field;
        default: return no_field;
        }
    case 5:
        return is("float") ? 6 : no_field;
    case 6:
        return is("sector") ? 12 : no_field;
    default:
        return no_field;
    }
}

}  // namespace tv::feed
