/*
 * Reads a verb's argv by its option table into ParsedArgs, reports unusable input as one error
 * line with status 2, and builds the "Options:" part of help. read_verb_args ties together
 * parse_args, printing the help and checking the operand count. number_complaint and number_value
 * read numeric options against the option's range.
 */
#include "command_line/command_line.hpp"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace tv::feed_tool {

// The name is "tickvane-feed" alone, or with the verb after it. The message is printed with %.*s
// because a string_view need not end in a null byte.
int usage_error(std::string_view verb, std::string_view message) {
    const std::string name = verb.empty() ? "tickvane-feed" : "tickvane-feed " + std::string(verb);
    std::fprintf(stderr, "%s: %.*s\nRun '%s --help' for usage.\n", name.c_str(), static_cast<int>(message.size()),
                 message.data(), name.c_str());
    return 2;
}

// Parse errors win over --help only when they come before it, because parse_args stops reading at
// -h. The operand count is checked only when no help was asked for.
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

// Precondition: option.range holds a value, because it is dereferenced without a check.
std::optional<std::string> number_complaint(const OptionSpec& option, std::string_view text) {
    if (cli::whole_number(text, *option.range)) return std::nullopt;
    return invalid_value(option.name, text,
                         "expected a whole number from " + std::to_string(option.range->low) + " to " +
                             std::to_string(option.range->high));
}

// The spec is found by its long name in the table the args were read by. The text is parsed twice,
// once in number_complaint and once here.
std::variant<std::uint64_t, std::string> number_value(const ParsedArgs& args, std::string_view name) {
    const auto option =
        std::find_if(args.table.begin(), args.table.end(), [&](const OptionSpec& known) { return known.name == name; });
    const std::string& text = args.value(name);
    if (auto complaint = number_complaint(*option, text)) return std::move(*complaint);
    return *cli::whole_number(text, *option->range);
}

}  // namespace tv::feed_tool

namespace tv::feed_tool {

namespace {

// A name matches an option's long name or its short name. Options without a short name match by
// long name only.
const OptionSpec* find_option(std::span<const OptionSpec> table, std::string_view name) {
    for (const OptionSpec& option : table) {
        if (option.name == name || (!option.short_name.empty() && option.short_name == name)) return &option;
    }
    return nullptr;
}

std::string unexpected(std::string_view arg) { return "unexpected argument '" + std::string(arg) + "'"; }

}  // namespace

std::variant<ParsedArgs, std::string> parse_args(std::span<const OptionSpec> table, int argc, char** argv,
                                                 ArgsShape shape) {
    ParsedArgs parsed;
    parsed.table = table;
    // Defaults go in first so that given values overwrite them. `given` lists only what appeared
    // on the line.
    for (const OptionSpec& option : table) {
        if (!option.default_value.empty()) parsed.values[std::string(option.name)] = option.default_value;
    }
    bool only_operands = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // An argument is an operand after "--", when it is a lone "-", or when it does not start
        // with "-".
        const bool operand = only_operands || arg == "-" || !arg.starts_with("-");
        if (!shape.operands && (operand || arg == "--")) return unexpected(arg);
        if (operand) {
            parsed.operands.emplace_back(arg);
            continue;
        }
        if (arg == "--") {
            only_operands = true;
            continue;
        }
        // Returns at once, so nothing after -h is read or checked.
        if (arg == "-h" || arg == "--help") {
            parsed.help = true;
            return parsed;
        }
        // "=" splits only long options: "-v=1" is looked up whole and is then unexpected.
        const std::size_t equals = arg.starts_with("--") ? arg.find('=') : std::string_view::npos;
        const std::string_view name = arg.substr(0, equals);
        const OptionSpec* option = find_option(table, name);
        // A flag takes no value, not even after "=".
        if (option == nullptr || (!takes_value(*option) && equals != std::string_view::npos)) return unexpected(arg);
        std::string value;
        if (takes_value(*option)) {
            if (equals != std::string_view::npos) {
                value = arg.substr(equals + 1);
            } else if (i + 1 < argc) {
                // The next argument is taken as the value even when it looks like an option:
                // "--seconds --apply" gives "--apply". A value that is missing at the end of the
                // line, or written as "--seconds=", is empty and gets the "needs" message.
                value = argv[++i];
            }
            if (value.empty()) return std::string(option->name) + " needs " + std::string(option->needs);
        }
        if (shape.check != nullptr) {
            if (auto complaint = shape.check(*option, value)) return std::move(*complaint);
        }
        parsed.given.push_back(option->name);
        // A repeated option keeps its last value and appears twice in `given`. Flags store "".
        parsed.values[std::string(option->name)] = std::move(value);
    }
    return parsed;
}

std::string options_help(std::span<const OptionSpec> table) {
    std::vector<std::string> names;
    // The name column is as wide as the longest entry and never narrower than "-h, --help", which
    // is 10 characters. Entries without a short name are indented by four spaces so that long
    // names line up.
    std::size_t width = std::string_view("-h, --help").size();
    for (const OptionSpec& option : table) {
        std::string name = option.short_name.empty() ? "    " : std::string(option.short_name) + ", ";
        name += option.name;
        if (takes_value(option)) name += " " + std::string(option.value);
        width = std::max(width, name.size());
        names.push_back(std::move(name));
    }
    // Continuation lines of help start at the help column: two spaces, the name column, then two
    // spaces.
    const std::string indent(2 + width + 2, ' ');
    std::string text = "Options:\n";
    for (std::size_t i = 0; i < table.size(); ++i) {
        text += "  " + names[i] + std::string(width - names[i].size() + 2, ' ');
        std::string help(table[i].help);
        if (!table[i].default_value.empty()) {
            // On the help's last line while that stays within 80 columns.
            const std::string shown = "[default: " + std::string(table[i].default_value) + "]";
            // last_line is the length after the last '\n'. With an indent of 21, a 30-character
            // last line and "[default: 10]" of 13 characters, 21+30+1+13 = 65 ≤ 80, so the default
            // stays on that line after a space.
            const std::size_t last_line =
                help.size() - (help.rfind('\n') == std::string::npos ? 0 : help.rfind('\n') + 1);
            help += indent.size() + last_line + 1 + shown.size() <= 80 ? " " + shown : "\n" + shown;
        }
        // Each '\n' inside a help text is followed by the indent, so wrapped lines stay aligned
        // under the help column.
        for (const char c : help) {
            text += c;
            if (c == '\n') text += indent;
        }
        text += '\n';
    }
    // The padding is width - 10 + 2 because "-h, --help" is 10 characters, which brings its help
    // to the same column as the others.
    text += "  -h, --help" + std::string(width - 10 + 2, ' ') + "print help\n";
    return text;
}

std::string invalid_value(std::string_view name, std::string_view value, std::string_view expected) {
    return "invalid value '" + std::string(value) + "' for '" + std::string(name) + "': " + std::string(expected);
}

}  // namespace tv::feed_tool
