#include "feed/decode/usual_reader.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "feed/decode/escaped_string.hpp"
#include "feed/decode/json_bytes.hpp"
#include "feed/decode/json_words.hpp"
#include "feed/decode/message_tag.hpp"
#include "feed/decode/row_members.hpp"
#include "feed/decode/written_number.hpp"

namespace tv::feed {

namespace {

// Every check below answers "the usual shape, and valid": a false anywhere
// hands the whole text to the general reader, which gives the verdict (the
// rule the readers share: fuzz/decode_fuzz.cpp).

bool is_digit(char c) { return c >= '0' && c <= '9'; }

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
    bool null();
    bool number(WrittenNumber& number);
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
        if (*p_ == '\\') return read_escaped_string(p_, end_, start, out);
        if (static_cast<unsigned char>(*p_) < 0x80) return false;  // a control character
        const std::size_t length = utf8_sequence(p_, end_);
        if (length == 0) return false;
        p_ += length;
    }
    out.assign(start, p_);
    ++p_;
    return true;
}

TV_INLINE bool UsualReader::null() {
    if (end_ - p_ < 4 || p_[0] != 'n' || p_[1] != 'u' || p_[2] != 'l' || p_[3] != 'l') return false;
    p_ += 4;
    return true;
}

// A number in the strict JSON form. What follows it is checked by the caller,
// which accepts only a separator: "01" or "1.5.2" end up refused there.
TV_INLINE bool UsualReader::number(WrittenNumber& number) {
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
        WrittenNumber value;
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
