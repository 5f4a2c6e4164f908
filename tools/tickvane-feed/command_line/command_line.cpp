#include "command_line/command_line.hpp"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <utility>

namespace tv::feed_tool {

int usage_error(std::string_view verb, std::string_view message) {
    const std::string name = verb.empty() ? "tickvane-feed" : "tickvane-feed " + std::string(verb);
    std::fprintf(stderr, "%s: %.*s\nRun '%s --help' for usage.\n", name.c_str(), static_cast<int>(message.size()),
                 message.data(), name.c_str());
    return 2;
}

std::variant<ParsedArgs, int> read_verb_args(std::string_view verb, std::span<const OptionSpec> table,
                                             const std::string& help, int argc, char** argv,
                                             std::optional<std::size_t> operands, std::string_view operands_error) {
    auto parsed = parse_args(table, argc, argv);
    if (auto* error = std::get_if<std::string>(&parsed)) return usage_error(verb, *error);
    ParsedArgs& args = std::get<ParsedArgs>(parsed);
    if (args.help) {
        std::fputs(help.c_str(), stdout);
        return 0;
    }
    if (operands && args.operands.size() != *operands) return usage_error(verb, operands_error);
    return std::move(args);
}

std::optional<long> whole_seconds(std::string_view text, long low, long high) {
    long value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size() || value < low || value > high) return std::nullopt;
    return value;
}

}  // namespace tv::feed_tool

namespace tv::feed_tool {

namespace {

const OptionSpec* find_option(std::span<const OptionSpec> table, std::string_view name) {
    for (const OptionSpec& option : table) {
        if (option.name == name || (!option.short_name.empty() && option.short_name == name)) return &option;
    }
    return nullptr;
}

}  // namespace

std::variant<ParsedArgs, std::string> parse_args(std::span<const OptionSpec> table, int argc, char** argv) {
    ParsedArgs parsed;
    for (const OptionSpec& option : table) {
        if (!option.default_value.empty()) parsed.values[std::string(option.name)] = option.default_value;
    }
    bool only_operands = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (only_operands || arg == "-" || !arg.starts_with("-")) {
            parsed.operands.emplace_back(arg);
            continue;
        }
        if (arg == "--") {
            only_operands = true;
            continue;
        }
        if (arg == "-h" || arg == "--help") {
            parsed.help = true;
            return parsed;
        }
        const std::size_t equals = arg.starts_with("--") ? arg.find('=') : std::string_view::npos;
        const std::string_view name = arg.substr(0, equals);
        const OptionSpec* option = find_option(table, name);
        // A flag takes no value, not even after "=".
        if (option == nullptr || (option->value.empty() && equals != std::string_view::npos)) {
            return "unexpected argument '" + std::string(arg) + "'";
        }
        std::string value;
        if (!option->value.empty()) {
            if (equals != std::string_view::npos) {
                value = arg.substr(equals + 1);
            } else if (i + 1 < argc) {
                value = argv[++i];
            }
            if (value.empty()) return std::string(option->name) + " needs a value";
        }
        parsed.values[std::string(option->name)] = std::move(value);
    }
    return parsed;
}

std::string options_help(std::span<const OptionSpec> table) {
    std::vector<std::string> names;
    std::size_t width = std::string_view("-h, --help").size();
    for (const OptionSpec& option : table) {
        std::string name = option.short_name.empty() ? "    " : std::string(option.short_name) + ", ";
        name += option.name;
        if (!option.value.empty()) name += " " + std::string(option.value);
        width = std::max(width, name.size());
        names.push_back(std::move(name));
    }
    const std::string indent(2 + width + 2, ' ');
    std::string text = "Options:\n";
    for (std::size_t i = 0; i < table.size(); ++i) {
        text += "  " + names[i] + std::string(width - names[i].size() + 2, ' ');
        std::string help(table[i].help);
        if (!table[i].default_value.empty()) {
            // On the help's last line while that stays within 80 columns.
            const std::string shown = "[default: " + std::string(table[i].default_value) + "]";
            const std::size_t last_line =
                help.size() - (help.rfind('\n') == std::string::npos ? 0 : help.rfind('\n') + 1);
            help += indent.size() + last_line + 1 + shown.size() <= 80 ? " " + shown : "\n" + shown;
        }
        for (const char c : help) {
            text += c;
            if (c == '\n') text += indent;
        }
        text += '\n';
    }
    text += "  -h, --help" + std::string(width - 10 + 2, ' ') + "print help\n";
    return text;
}

std::string invalid_value(std::string_view name, std::string_view value, std::string_view expected) {
    return "invalid value '" + std::string(value) + "' for '" + std::string(name) + "': " + std::string(expected);
}

}  // namespace tv::feed_tool
