#pragma once

#include <array>
#include <string>
#include <string_view>

#include "cli/args.hpp"
#include "cli/option_table.hpp"

namespace tv::cli {

inline constexpr std::string_view command_name = "tickvane";
inline constexpr std::string_view command_about = "Terminal UI for Korvelle market scanner";

// Each option of the command. The table of them drives parsing, the help
// layout and the suggestion for a misspelled option; the value options show
// their default in the help instead of a help line.
inline constexpr OptionSpec url_option{.name = "--url", .value = "<URL>", .default_value = default_url};
inline constexpr OptionSpec max_rows_option{
    .name = "--max-rows", .value = "<MAX_ROWS>", .default_value = default_max_rows_text.view()};
inline constexpr OptionSpec help_option{.name = "--help", .help = "Print help", .short_name = "-h"};
inline constexpr OptionSpec version_option{.name = "--version", .help = "Print version", .short_name = "-V"};

// In help order. On equally good suggestions the later option wins.
inline constexpr std::array command_options{url_option, max_rows_option, help_option, version_option};
static_assert(well_formed(command_options));

// How reports name an option: "--url <URL>", "--help".
std::string option_display(const OptionSpec& option);

// nullptr when no option has that name; `name` is without the dashes.
const OptionSpec* find_long_option(std::string_view name);
const OptionSpec* find_short_option(char32_t short_name);

}  // namespace tv::cli
