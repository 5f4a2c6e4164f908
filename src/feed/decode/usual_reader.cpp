#include "feed/decode/usual_reader.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cfloat>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "feed/decode/json_bytes.hpp"
#include "feed/decode/message_tag.hpp"
#include "feed/decode/number_text.hpp"
#include "feed/decode/row_members.hpp"

namespace tv::feed {

namespace {

// Every check below answers "the usual shape, and valid": a false anywhere
// hands the whole text to the general decoder, which gives the verdict. So
// nothing here rejects, and nothing may accept what the general decoder would
// not, nor read a value otherwise than it does.

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Eight bytes at a time, as one little-endian integer per eight bytes; each
// mask below flags bytes by their top bit and is exact at its lowest flag
// (borrows and carries only disturb the bytes above a flagged one).
constexpr std::uint64_t each_byte(std::uint8_t byte) { return 0x0101010101010101u * byte; }
constexpr std::uint64_t top_bits = each_byte(0x80);

std::uint64_t load8(const char* p) {
    std::uint64_t word = 0;
    std::memcpy(&word, p, sizeof word);
    return word;
}

std::uint64_t zero_bytes(std::uint64_t word) { return (word - each_byte(1)) & ~word & top_bits; }

// Bytes that stop a plain run of string bytes, as string_stops.
std::uint64_t string_stop_bytes(std::uint64_t word) {
    const std::uint64_t below_space = (word - each_byte(0x20)) & ~word & top_bits;
    return zero_bytes(word ^ each_byte('"')) | zero_bytes(word ^ each_byte('\\')) | below_space | (word & top_bits);
}

// Digits become 0 to 9; every other byte becomes 10 or more.
std::uint64_t digit_values(std::uint64_t word) { return word ^ each_byte('0'); }
std::uint64_t non_digit_bytes(std::uint64_t values) { return ((values + each_byte(0x76)) | values) & top_bits; }

// The number eight digit values make, the first in the lowest byte.
std::uint64_t eight_digits(std::uint64_t values) {
    constexpr std::uint64_t mask = 0x000000FF000000FFu;
    constexpr std::uint64_t mul1 = 100 + (1000000ULL << 32);
    constexpr std::uint64_t mul2 = 1 + (10000ULL << 32);
    values = values * 10 + (values >> 8);
    return ((values & mask) * mul1 + ((values >> 16) & mask) * mul2) >> 32;
}

constexpr std::uint64_t integer_powers[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};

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

// Whether the bytes at `p` are `expected`; `p` has at least 16 bytes.
template <std::size_t N, const std::array<char, N>& expected>
bool same_bytes(const char* p) {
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
std::size_t utf8_sequence(const char* p, const char* end) {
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

// Appends code point `code` (not a surrogate, at most U+10FFFF) in UTF-8.
void append_utf8(std::string& out, std::uint32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | code >> 6);
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | code >> 12);
        out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | code >> 18);
        out += static_cast<char>(0x80 | (code >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// A JSON number as written: its digits read as one integer (meaningful while
// there are at most 19 of them) and the power of ten they are scaled by.
struct Number {
    std::string_view text;
    std::uint64_t digits = 0;
    int digit_count = 0;  // integer and fraction digits, leading zeros included
    int scale = 0;        // minus the fraction digits, plus the exponent
    bool negative = false;
    bool integer = true;  // neither a fraction nor an exponent
};

constexpr int max_exact_digits = 19;  // any 19 digits fit in 64 bits

// The integer a number names when it is one within [min, max]; "-0" is a
// floating value, never an integer.
[[gnu::always_inline]] inline bool integer_value(const Number& number, std::int64_t min, std::int64_t max,
                                                 std::int64_t& value) {
    if (!number.integer || number.digit_count > max_exact_digits) return false;
    if (number.negative) {
        if (number.digits == 0 || number.digits > std::uint64_t(0) - static_cast<std::uint64_t>(min)) return false;
        value = static_cast<std::int64_t>(std::uint64_t(0) - number.digits);
        return true;
    }
    if (number.digits > static_cast<std::uint64_t>(max)) return false;
    value = static_cast<std::int64_t>(number.digits);
    return true;
}

static_assert(FLT_EVAL_METHOD == 0, "the exact paths rely on doubles being evaluated as doubles");

// The nearest double to a number, or false beyond the double range. An
// integer of up to 19 digits converts once, correctly rounded; a mantissa
// below 2^53 scaled by at most 10^22 takes one exact multiplication or
// division; the rest is read from the text.
[[gnu::always_inline]] inline bool float_value(const Number& number, double& value) {
    static constexpr double powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    if (number.digit_count <= max_exact_digits) {
        if (number.integer) {
            value = static_cast<double>(number.digits);
            if (number.negative) value = -value;
            return true;
        }
        if (number.digits <= std::uint64_t(1) << 53 && number.scale >= -22 && number.scale <= 22) {
            const auto m = static_cast<double>(number.digits);
            value = number.scale < 0 ? m / powers[-number.scale] : m * powers[number.scale];
            if (number.negative) value = -value;
            return true;
        }
    }
    const std::optional<double> parsed = double_from_text(number.text);
    if (!parsed) return false;
    value = *parsed;
    return true;
}

// The shortest text a row is taken to have when room is reserved for the
// rows: it bounds the room a short first row asks for (rows shorter still
// cost only a copy of the list as it grows).
constexpr std::size_t shortest_row_text = 32;

// The reader's steps are inlined into the row loop: called, each would cost
// as much as its work (they run about twenty times a row).
#define TV_INLINE [[gnu::always_inline]] inline

class UsualReader {
public:
    explicit UsualReader(std::string_view text) : p_(text.data()), end_(text.data() + text.size()) {}

    std::optional<WsMessage> message(std::vector<model::SymbolRow>&& reused);
    // One row at the cursor, whitespace before it allowed.
    bool next_row(model::SymbolRow& row) {
        skip_whitespace();
        return this->row(row);
    }
    const char* position() const { return p_; }

private:
    char peek() const { return p_ != end_ ? *p_ : '\0'; }
    void skip_whitespace() {
        while (p_ != end_ && is_json_whitespace(*p_)) ++p_;
    }
    bool take(char c) {
        skip_whitespace();
        if (peek() != c) return false;
        ++p_;
        return true;
    }

    bool plain_word(std::string_view& word);
    bool text(std::string& out);
    bool escaped_text(std::string& out, const char* start);
    bool hex4(std::uint32_t& code);
    bool null();
    bool number(Number& number);
    int digit_run(std::uint64_t& value);
    int row_key();
    bool rows(std::vector<model::SymbolRow>& rows);
    bool row(model::SymbolRow& row);
    template <std::size_t... I>
    static void drop_absent(model::SymbolRow& row, MemberMask seen, std::index_sequence<I...>);
    bool keyed_member(model::SymbolRow& row, MemberMask& seen);
    enum class RowPlace : std::uint8_t { before_key, after_value, refused };
    template <std::size_t I>
    bool next_key_is();
    template <std::size_t I>
    RowPlace members_in_order(model::SymbolRow& row, MemberMask& seen);
    template <std::size_t I>
    bool member(model::SymbolRow& row);
    template <std::size_t... I>
    bool member_at(int index, model::SymbolRow& row, std::index_sequence<I...>);

    const char* p_;
    const char* const end_;
};

// A string of plain ASCII bytes, as keys and tags of the message are.
bool UsualReader::plain_word(std::string_view& word) {
    if (!take('"')) return false;
    const char* const start = p_;
    while (p_ != end_ && !stops_string(*p_)) ++p_;
    if (peek() != '"') return false;
    word = {start, static_cast<std::size_t>(p_ - start)};
    ++p_;
    return true;
}

// A string value: its escapes decoded, its UTF-8 checked.
TV_INLINE bool UsualReader::text(std::string& out) {
    if (peek() != '"') return false;
    const char* const start = ++p_;
    for (;;) {
        while (end_ - p_ >= 8) {
            const std::uint64_t stops = string_stop_bytes(load8(p_));
            if (stops != 0) {
                p_ += std::countr_zero(stops) / 8;
                break;
            }
            p_ += 8;
        }
        while (p_ != end_ && !stops_string(*p_)) ++p_;
        if (p_ == end_) return false;
        if (*p_ == '"') break;
        if (*p_ == '\\') return escaped_text(out, start);
        if (static_cast<unsigned char>(*p_) < 0x80) return false;  // a control character
        const std::size_t length = utf8_sequence(p_, end_);
        if (length == 0) return false;
        p_ += length;
    }
    out.assign(start, p_);
    ++p_;
    return true;
}

// The rest of a string that holds an escape, from the escape at the cursor;
// the plain bytes before it start at `start`.
bool UsualReader::escaped_text(std::string& out, const char* start) {
    out.assign(start, p_);
    while (p_ != end_) {
        const char c = *p_;
        if (c == '"') {
            ++p_;
            return true;
        }
        if (c != '\\') {
            const auto byte = static_cast<unsigned char>(c);
            if (byte < 0x20) return false;
            const std::size_t length = byte < 0x80 ? 1 : utf8_sequence(p_, end_);
            if (length == 0) return false;
            out.append(p_, length);
            p_ += length;
            continue;
        }
        if (end_ - p_ < 2) return false;
        const char escape = p_[1];
        p_ += 2;
        switch (escape) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case '/': out += '/'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': {
                std::uint32_t code = 0;
                if (!hex4(code)) return false;
                if (code >= 0xDC00 && code <= 0xDFFF) return false;  // a low surrogate alone
                if (code >= 0xD800 && code <= 0xDBFF) {
                    std::uint32_t low = 0;
                    if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') return false;
                    p_ += 2;
                    if (!hex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
                    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                }
                append_utf8(out, code);
                break;
            }
            default: return false;
        }
    }
    return false;
}

// Four hex digits of a \u escape.
bool UsualReader::hex4(std::uint32_t& code) {
    if (end_ - p_ < 4) return false;
    for (int i = 0; i < 4; ++i) {
        const char c = *p_++;
        std::uint32_t digit = 0;
        if (c >= '0' && c <= '9')
            digit = static_cast<std::uint32_t>(c - '0');
        else if (c >= 'a' && c <= 'f')
            digit = static_cast<std::uint32_t>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            digit = static_cast<std::uint32_t>(c - 'A' + 10);
        else
            return false;
        code = code << 4 | digit;
    }
    return true;
}

TV_INLINE bool UsualReader::null() {
    if (end_ - p_ < 4 || p_[0] != 'n' || p_[1] != 'u' || p_[2] != 'l' || p_[3] != 'l') return false;
    p_ += 4;
    return true;
}

// A number in the strict JSON form. What follows it is checked by the caller,
// which accepts only a separator: "01" or "1.5.2" end up refused there.
TV_INLINE bool UsualReader::number(Number& number) {
    const char* const start = p_;
    number.negative = peek() == '-';
    if (number.negative) ++p_;
    std::uint64_t digits = 0;
    int count = 0;
    if (peek() == '0') {
        ++p_;
        count = 1;
    } else if (peek() >= '1' && peek() <= '9') {
        count = digit_run(digits);
    } else {
        return false;
    }
    int scale = 0;
    if (peek() == '.') {
        ++p_;
        number.integer = false;
        const int fraction = digit_run(digits);
        if (fraction == 0) return false;
        count += fraction;
        scale -= fraction;
    }
    if (const char c = peek(); c == 'e' || c == 'E') {
        ++p_;
        number.integer = false;
        bool exponent_negative = false;
        if (peek() == '+' || peek() == '-') exponent_negative = *p_++ == '-';
        int exponent = 0;
        bool any = false;
        for (; p_ != end_ && is_digit(*p_); ++p_) {
            any = true;
            if (exponent < 100000) exponent = exponent * 10 + (*p_ - '0');  // beyond any double either way
        }
        if (!any) return false;
        scale += exponent_negative ? -exponent : exponent;
    }
    number.text = {start, static_cast<std::size_t>(p_ - start)};
    number.digits = digits;
    number.digit_count = count;
    number.scale = scale;
    return true;
}

// Reads the digits at the cursor onto the end of `value` (which wraps past 19
// digits; the count tells) and says how many there were.
TV_INLINE int UsualReader::digit_run(std::uint64_t& value) {
    int count = 0;
    while (end_ - p_ >= 8) {
        const std::uint64_t values = digit_values(load8(p_));
        const std::uint64_t stops = non_digit_bytes(values);
        const int run = stops == 0 ? 8 : std::countr_zero(stops) / 8;
        if (run == 0) return count;
        // The run's digits moved to the top bytes, zeros below them.
        value = value * integer_powers[run] + eight_digits(values << (8 * (8 - run)));
        p_ += run;
        count += run;
        if (run < 8) return count;
    }
    for (; p_ != end_ && is_digit(*p_); ++p_, ++count) value = value * 10 + static_cast<unsigned>(*p_ - '0');
    return count;
}

// The table index of the key at the cursor, or no_member for any other key
// (or one written with an escape).
int UsualReader::row_key() {
    if (!take('"')) return no_member;
    const char* const start = p_;
    while (p_ != end_ && !stops_string(*p_)) ++p_;
    if (peek() != '"') return no_member;
    const std::string_view key(start, static_cast<std::size_t>(p_ - start));
    ++p_;
    return find_row_member(key);
}

template <std::size_t I>
TV_INLINE bool UsualReader::member(model::SymbolRow& row) {
    constexpr RowMember described = row_members[I];
    constexpr auto pointer = std::get<described.pointer.index()>(described.pointer);
    auto& field = row.*pointer;
    if constexpr (!described.required) {
        if (peek() == 'n') {
            field.reset();
            return null();
        }
    }
    if constexpr (described.kind == MemberKind::text) {
        if constexpr (described.required)
            return text(field);
        else
            return text(field ? *field : field.emplace());  // a reused row's text keeps its storage
    } else {
        Number value;
        if (!number(value)) return false;
        if constexpr (described.kind == MemberKind::float64) {
            double stored = 0;
            if (!float_value(value, stored)) return false;
            field = stored;
        } else if constexpr (described.kind == MemberKind::int64) {
            std::int64_t stored = 0;
            if (!integer_value(value, INT64_MIN, INT64_MAX, stored)) return false;
            field = stored;
        } else {
            static_assert(described.kind == MemberKind::count32);
            std::int64_t stored = 0;
            if (!integer_value(value, 0, 4294967295, stored)) return false;
            field = static_cast<std::uint32_t>(stored);
        }
        return true;
    }
}

template <std::size_t... I>
bool UsualReader::member_at(int index, model::SymbolRow& row, std::index_sequence<I...>) {
    bool ok = false;
    (void)((index == static_cast<int>(I) && (ok = member<I>(row), true)) || ...);
    return ok;
}

// One key of the table and its value; false for any other key or a key met before.
bool UsualReader::keyed_member(model::SymbolRow& row, MemberMask& seen) {
    const int index = row_key();
    if (index == no_member) return false;  // an empty row, an unknown key: the general decoder's
    const auto bit = MemberMask(1u << index);
    if ((seen & bit) != 0) return false;
    seen |= bit;
    if (!take(':')) return false;
    skip_whitespace();
    return member_at(index, row, std::make_index_sequence<row_member_count>());
}

// Whether the text at the cursor is key I of the table as the server writes
// it, quoted and followed by the colon; if so, passes over it.
template <std::size_t I>
bool UsualReader::next_key_is() {
    constexpr std::size_t size = row_members[I].key.size() + 3;
    static constexpr std::array<char, size> expected = [] {
        std::array<char, size> bytes{'"'};
        for (std::size_t i = 0; i < size - 3; ++i) bytes[i + 1] = row_members[I].key[i];
        bytes[size - 2] = '"';
        bytes[size - 1] = ':';
        return bytes;
    }();
    if (end_ - p_ < 16) return false;  // near the end: left to the loop over any keys
    if (!same_bytes<size, expected>(p_)) return false;
    p_ += size;
    return true;
}

// The members from I on while they come in the table's order without spaces,
// as the server writes them: no key lookup, no dispatch. Says where it left off.
template <std::size_t I>
UsualReader::RowPlace UsualReader::members_in_order(model::SymbolRow& row, MemberMask& seen) {
    if constexpr (I == row_member_count) {
        return RowPlace::after_value;
    } else {
        if (!next_key_is<I>()) return RowPlace::before_key;
        if (!member<I>(row)) return RowPlace::refused;
        seen |= MemberMask(1u << I);
        if (p_ == end_ || *p_ != ',') return RowPlace::after_value;
        if constexpr (I + 1 == row_member_count) return RowPlace::after_value;
        ++p_;
        return members_in_order<I + 1>(row, seen);
    }
}

// Empties the optional members a row did not have, which a reused row may
// still hold from the message before.
template <std::size_t... I>
void UsualReader::drop_absent(model::SymbolRow& row, MemberMask seen, std::index_sequence<I...>) {
    const auto drop = [&]<std::size_t J>(std::integral_constant<std::size_t, J>) {
        if constexpr (!row_members[J].required) {
            constexpr auto pointer = std::get<row_members[J].pointer.index()>(row_members[J].pointer);
            if ((seen & MemberMask(1u << J)) == 0) (row.*pointer).reset();
        }
    };
    (drop(std::integral_constant<std::size_t, I>{}), ...);
}

// Reads one row into `row`, which is new or a row of an earlier message: every
// member is written or emptied.
bool UsualReader::row(model::SymbolRow& row) {
    if (!take('{')) return false;
    MemberMask seen = 0;
    switch (members_in_order<0>(row, seen)) {
        case RowPlace::refused: return false;
        case RowPlace::before_key:
            do {
                if (!keyed_member(row, seen)) return false;
            } while (take(','));
            break;
        case RowPlace::after_value:
            while (take(','))
                if (!keyed_member(row, seen)) return false;
            break;
    }
    if (!take('}') || (seen & required_members) != required_members) return false;
    if (seen != all_members) drop_absent(row, seen, std::make_index_sequence<row_member_count>());
    return true;
}

// Reads the rows into `rows`, whose rows (those of an earlier message) are
// overwritten in place, their texts' storage reused; rows beyond them are
// added, rows left over removed.
bool UsualReader::rows(std::vector<model::SymbolRow>& rows) {
    if (!take('[')) return false;
    skip_whitespace();
    std::size_t count = 0;
    const auto next_row = [&rows, &count]() -> model::SymbolRow& {
        if (count == rows.size()) rows.emplace_back();
        return rows[count++];
    };
    if (peek() != ']') {
        // The first row's text tells how many rows the rest can hold, each
        // taken as short as half of it: room for all of them at once, since
        // growing the list later copies it, the old and the new list alive
        // together beside the text and the rows a snapshot replaces. Room
        // never used takes no memory.
        const char* const first = p_;
        if (!row(next_row())) return false;
        const std::size_t half_row = std::max(static_cast<std::size_t>(p_ - first) / 2, shortest_row_text);
        rows.reserve(1 + static_cast<std::size_t>(end_ - p_) / half_row);
        while (take(',')) {
            if (!row(next_row())) return false;
        }
    }
    rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(count), rows.end());
    return take(']');
}

std::optional<WsMessage> UsualReader::message(std::vector<model::SymbolRow>&& reused) {
    using Tag = MessageTag;
    Tag tag = Tag::unknown;
    bool rows_read = false;
    std::vector<model::SymbolRow> symbols = std::move(reused);
    if (!take('{')) return std::nullopt;
    do {
        std::string_view key;
        if (!plain_word(key) || !take(':')) return std::nullopt;
        if (key == "type" && tag == Tag::unknown) {
            std::string_view word;
            if (!plain_word(word)) return std::nullopt;
            tag = message_tag(word);
            if (tag == Tag::unknown) return std::nullopt;
        } else if (key == "symbols" && !rows_read) {
            if (!rows(symbols)) return std::nullopt;
            rows_read = true;
        } else {
            return std::nullopt;
        }
    } while (take(','));
    if (!take('}')) return std::nullopt;
    skip_whitespace();
    if (p_ != end_) return std::nullopt;
    switch (tag) {
        case Tag::snapshot:
            if (rows_read) return Snapshot{std::move(symbols)};
            break;
        case Tag::update:
            if (rows_read) return Update{std::move(symbols)};
            break;
        case Tag::ping:
            if (!rows_read) return Ping{};
            break;
        case Tag::unknown: break;
    }
    return std::nullopt;
}

#undef TV_INLINE

}  // namespace

std::optional<WsMessage> read_usual_message(std::string_view text, std::vector<model::SymbolRow>&& reused) {
    return UsualReader(text).message(std::move(reused));
}

std::size_t read_usual_row(std::string_view text, model::SymbolRow& row) {
    UsualReader reader(text);
    if (!reader.next_row(row)) return 0;
    return static_cast<std::size_t>(reader.position() - text.data());
}

}  // namespace tv::feed
