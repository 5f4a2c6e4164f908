#pragma once

#include <array>
#include <string>
#include <string_view>

#include "cli/args.hpp"

namespace tv::cli {

inline constexpr std::string_view command_name = "tickvane";
inline constexpr std::string_view command_about = "Terminal UI for Korvelle market scanner";

// What meeting an option on the command line does.
enum class OptionRole { url, max_rows, help, version };

// One option of the command. The table of them drives parsing, the help
// layout and the suggestion for a misspelled option.
struct OptionSpec {
    OptionRole role;
    char short_name;                 // '\0' when there is no short form
    std::string_view long_name;      // without the leading "--"
    std::string_view value_name;     // empty for flags
    std::string_view default_value;  // the default as typed on the command line; flags have none
    std::string_view help;           // the help line; value options show their default instead
};

// In help order. On equally good suggestions the later option wins.
inline constexpr std::array<OptionSpec, 4> command_options{{
    {OptionRole::url, '\0', "url", "URL", default_url, ""},
    {OptionRole::max_rows, '\0', "max-rows", "MAX_ROWS", default_max_rows_text.view(), ""},
    {OptionRole::help, 'h', "help", "", "", "Print help"},
    {OptionRole::version, 'V', "version", "", "", "Print version"},
}};

inline bool takes_value(const OptionSpec& option) { return !option.value_name.empty(); }

// How reports name an option: "--url <URL>", "--help".
std::string option_display(const OptionSpec& option);

// nullptr when no option has that name.
const OptionSpec* find_long_option(std::string_view long_name);
const OptionSpec* find_short_option(char32_t short_name);

}  // namespace tv::cli
