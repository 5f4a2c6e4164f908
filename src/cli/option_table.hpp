#pragma once

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace tv::cli {

// The whole numbers an option takes, both ends included.
struct NumberRange {
    std::uint64_t low;
    std::uint64_t high;
};

// One option of a command, as its help shows it and its parser reads it. Both
// programs keep a table of these per command: the client's command line and
// each command of the companion tool.
struct OptionSpec {
    std::string_view name;                  // "--seconds"
    std::string_view value = {};            // "<N>"; empty for a flag
    std::string_view help = {};             // a line feed starts another line of it
    std::string_view default_value = {};    // the value when it is not given; empty for none
    std::string_view short_name = {};       // "-v"
    std::string_view needs = "a value";     // what a missing value is: "--seed needs a number"
    std::optional<NumberRange> range = {};  // set when the value is a whole number in that range
};

constexpr bool takes_value(const OptionSpec& option) { return !option.value.empty(); }

// The name without its leading dashes: "seconds".
constexpr std::string_view long_name(const OptionSpec& option) { return option.name.substr(2); }

// What every table of options keeps to, checked where each table is written:
// a long name is "--" and a word, a short one "-" and one ASCII letter, no
// name is there twice, and only a value option has a range.
constexpr bool well_formed(std::span<const OptionSpec> table) {
    const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    for (std::size_t i = 0; i < table.size(); ++i) {
        const OptionSpec& option = table[i];
        if (option.name.size() < 3 || !option.name.starts_with("--") || option.name[2] == '-') return false;
        const bool short_ok =
            option.short_name.empty() ||
            (option.short_name.size() == 2 && option.short_name[0] == '-' && letter(option.short_name[1]));
        if (!short_ok || (option.range && !takes_value(option))) return false;
        for (std::size_t j = 0; j < i; ++j) {
            if (table[j].name == option.name) return false;
            if (!option.short_name.empty() && table[j].short_name == option.short_name) return false;
        }
    }
    return true;
}

// Decimal digits only, within `range`; nothing otherwise.
inline std::optional<std::uint64_t> whole_number(std::string_view text, NumberRange range) {
    std::uint64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size() || value < range.low || value > range.high) {
        return std::nullopt;
    }
    return value;
}

}  // namespace tv::cli
