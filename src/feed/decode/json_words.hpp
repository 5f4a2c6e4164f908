#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tv::feed {

// Reading a message text eight bytes at a time, as one little-endian integer
// per eight bytes; each mask below flags bytes by their top bit and is exact
// at its lowest flag (borrows and carries only disturb the bytes above a
// flagged one).

constexpr std::uint64_t each_byte(std::uint8_t byte) { return 0x0101010101010101u * byte; }
inline constexpr std::uint64_t top_bits = each_byte(0x80);

inline std::uint64_t load8(const char* p) {
    std::uint64_t word = 0;
    std::memcpy(&word, p, sizeof word);
    return word;
}

inline std::uint64_t zero_bytes(std::uint64_t word) { return (word - each_byte(1)) & ~word & top_bits; }

// Bytes that stop a plain run of string bytes, as string_stops.
inline std::uint64_t string_stop_bytes(std::uint64_t word) {
    const std::uint64_t below_space = (word - each_byte(0x20)) & ~word & top_bits;
    return zero_bytes(word ^ each_byte('"')) | zero_bytes(word ^ each_byte('\\')) | below_space | (word & top_bits);
}

// Digits become 0 to 9; every other byte becomes 10 or more.
inline std::uint64_t digit_values(std::uint64_t word) { return word ^ each_byte('0'); }
inline std::uint64_t non_digit_bytes(std::uint64_t values) { return ((values + each_byte(0x76)) | values) & top_bits; }

// The number eight digit values make, the first in the lowest byte.
inline std::uint64_t eight_digits(std::uint64_t values) {
    constexpr std::uint64_t mask = 0x000000FF000000FFu;
    constexpr std::uint64_t mul1 = 100 + (1000000ULL << 32);
    constexpr std::uint64_t mul2 = 1 + (10000ULL << 32);
    values = values * 10 + (values >> 8);
    return ((values & mask) * mul1 + ((values >> 16) & mask) * mul2) >> 32;
}

inline constexpr std::uint64_t integer_powers[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};

namespace json_words_detail {

// The first N bytes of `bytes` as the integer load8 would read of them, and
// the mask that keeps only those bytes of such an integer.
template <std::size_t N>
constexpr std::uint64_t packed(const std::array<char, N>& bytes, std::size_t from) {
    std::uint64_t word = 0;
    for (std::size_t i = from; i < N && i < from + 8; ++i)
        word |= std::uint64_t(static_cast<unsigned char>(bytes[i])) << (8 * (i - from));
    return word;
}
constexpr std::uint64_t low_bytes_mask(std::size_t count) {
    return count >= 8 ? ~std::uint64_t(0) : (std::uint64_t(1) << (8 * count)) - 1;
}

}  // namespace json_words_detail

// Whether the bytes at `p` are `expected`; `p` has at least 16 bytes.
template <std::size_t N, const std::array<char, N>& expected>
bool same_bytes(const char* p) {
    using json_words_detail::low_bytes_mask;
    using json_words_detail::packed;
    static_assert(N <= 16);
    constexpr std::uint64_t low = packed(expected, 0);
    constexpr std::uint64_t low_mask = low_bytes_mask(N);
    if constexpr (N <= 8) {
        return (load8(p) & low_mask) == low;
    } else {
        constexpr std::uint64_t high = packed(expected, 8);
        constexpr std::uint64_t high_mask = low_bytes_mask(N - 8);
        return load8(p) == low && (load8(p + 8) & high_mask) == high;
    }
}

// The length of the well-formed UTF-8 sequence of two to four bytes at `p`,
// or 0: no overlong forms, no surrogates, nothing beyond U+10FFFF.
inline std::size_t utf8_sequence(const char* p, const char* end) {
    const auto left = static_cast<std::size_t>(end - p);
    const auto byte = [p](std::size_t i) { return static_cast<unsigned char>(p[i]); };
    const auto continues = [&](std::size_t i) { return i < left && (byte(i) & 0xC0) == 0x80; };
    const unsigned char lead = byte(0);
    if (lead >= 0xC2 && lead <= 0xDF) return continues(1) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        if (!continues(1) || !continues(2)) return 0;
        const unsigned char low = lead == 0xE0 ? 0xA0 : 0x80;
        const unsigned char high = lead == 0xED ? 0x9F : 0xBF;
        return byte(1) >= low && byte(1) <= high ? 3 : 0;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        if (!continues(1) || !continues(2) || !continues(3)) return 0;
        const unsigned char low = lead == 0xF0 ? 0x90 : 0x80;
        const unsigned char high = lead == 0xF4 ? 0x8F : 0xBF;
        return byte(1) >= low && byte(1) <= high ? 4 : 0;
    }
    return 0;
}

}  // namespace tv::feed
