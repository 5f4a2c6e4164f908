/*
 * Looks options up in command_options for the parser and names them for reports. Each lookup walks
 * the table in order and returns the first match, or nullptr when nothing matches.
 */
#include "cli/command_line_options.hpp"

namespace tv::cli {

std::string option_display(const OptionSpec& option) {
    std::string text(option.name);
    // A value option shows its value name after a space, so max_rows_option reads "--max-rows
    // <MAX_ROWS>"; a flag shows its name alone.
    if (takes_value(option)) text += " " + std::string(option.value);
    return text;
}

const OptionSpec* find_long_option(std::string_view name) {
    for (const OptionSpec& option : command_options) {
        if (long_name(option) == name) return &option;
    }
    return nullptr;
}

const OptionSpec* find_short_option(char32_t short_name) {
    for (const OptionSpec& option : command_options) {
        // The short names are a dash and one ASCII letter.
        if (option.short_name.size() == 2 && static_cast<char32_t>(option.short_name[1]) == short_name) return &option;
    }
    return nullptr;
}

}  // namespace tv::cli
