#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "feed/decode/number_text.hpp"
#include "feed/decode/row_members.hpp"

namespace tv::feed {

// Storing decoded values into the members of a row. Inline: this runs for
// every member of every row.

// The text member a string value is appended to, made present if absent.
inline std::string& text_to_fill(model::SymbolRow& row, const RowMember& member) {
    if (auto* required = std::get_if<std::string model::SymbolRow::*>(&member.pointer)) return row.**required;
    auto& optional = row.**std::get_if<std::optional<std::string> model::SymbolRow::*>(&member.pointer);
    return optional ? *optional : optional.emplace();
}

// A JSON number as the parser reports it: its form, the parser's own value
// for that form, and the number's text.
struct JsonNumber {
    enum class Form : std::uint8_t { signed_integer, unsigned_integer, floating };
    Form form;
    std::int64_t i = 0;   // signed_integer
    std::uint64_t u = 0;  // unsigned_integer
    double d = 0;         // floating: the parser's conversion, not always the nearest double
    std::string_view text;
};

namespace member_store_detail {

template <class T, class Variant>
inline constexpr bool is_alternative = false;
template <class T, class... Alternatives>
inline constexpr bool is_alternative<T, std::variant<Alternatives...>> = (std::is_same_v<T, Alternatives> || ...);

template <class T>
void store(model::SymbolRow& row, const RowMember& member, T value) {
    if (auto* required = std::get_if<T model::SymbolRow::*>(&member.pointer)) {
        row.** required = value;
        return;
    }
    if constexpr (is_alternative<std::optional<T> model::SymbolRow::*, MemberPointer>) {
        if (auto* optional = std::get_if<std::optional<T> model::SymbolRow::*>(&member.pointer))
            row.** optional = value;
    }
}

}  // namespace member_store_detail

// Stores `number` in `member` of `row`; false when the member's kind cannot
// hold it (reason::number_not_of_kind says why).
inline bool store_number(model::SymbolRow& row, const RowMember& member, JsonNumber number) {
    using member_store_detail::store;
    using Form = JsonNumber::Form;
    // "-0" arrives as the integer 0, but it is a floating value.
    if (number.form == Form::signed_integer && number.i == 0 && number.text.front() == '-') {
        number.form = Form::floating;
        number.d = -0.0;
    }
    switch (member.kind) {
        case MemberKind::text: return false;
        case MemberKind::float64: {
            double value = 0;
            if (number.form == Form::signed_integer) {
                value = static_cast<double>(number.i);
            } else if (number.form == Form::unsigned_integer) {
                value = static_cast<double>(number.u);
            } else if (parser_value_is_exact(number.text)) {
                value = number.d;
            } else if (const auto parsed = double_from_text(number.text)) {
                value = *parsed;
            } else {
                return false;
            }
            store<double>(row, member, value);
            return true;
        }
        case MemberKind::int64:
            if (number.form != Form::signed_integer) return false;
            store<std::int64_t>(row, member, number.i);
            return true;
        case MemberKind::count32:
            if (number.form != Form::signed_integer || number.i < 0 || number.i > 4294967295) return false;
            store<std::uint32_t>(row, member, static_cast<std::uint32_t>(number.i));
            return true;
    }
    return false;
}

}  // namespace tv::feed
