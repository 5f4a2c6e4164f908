#include "cli/command_line_options.hpp"

namespace tv::cli {

std::string option_display(const OptionSpec& option) {
    std::string text = "--" + std::string(option.long_name);
    if (takes_value(option)) text += " <" + std::string(option.value_name) + ">";
    return text;
}

const OptionSpec* find_long_option(std::string_view long_name) {
    for (const OptionSpec& option : command_options) {
        if (option.long_name == long_name) return &option;
    }
    return nullptr;
}

const OptionSpec* find_short_option(char32_t short_name) {
    for (const OptionSpec& option : command_options) {
        if (option.short_name != '\0' && static_cast<char32_t>(option.short_name) == short_name) return &option;
    }
    return nullptr;
}

}  // namespace tv::cli
