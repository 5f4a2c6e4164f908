#pragma once

#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tv::feed_tool {

// Every verb reports unusable arguments the same way: the error, then a line
// that points to the verb's help. Returns 2, the status for them.
int usage_error(std::string_view verb, std::string_view message);

// A whole number of seconds from `low` to `high`, or nothing.
std::optional<long> whole_seconds(std::string_view text, long low, long high);

// One option of a verb, as its help shows it and its parser reads it.
struct OptionSpec {
    std::string_view name;             // "--seconds"
    std::string_view value;            // "<N>"; empty for a flag
    std::string_view help;             // a line feed starts another line of it
    std::string_view default_value;    // the value when it is not given; empty for none
    std::string_view short_name = {};  // "-v"
};

// The options given, with each default filled in, and the other arguments.
struct ParsedArgs {
    std::map<std::string, std::string, std::less<>> values;  // flags given map to ""
    std::vector<std::string> operands;
    bool help = false;

    bool has(std::string_view name) const { return values.contains(name); }
    const std::string& value(std::string_view name) const { return values.find(name)->second; }
};

// Reads argv[1..] by `table`: "--name VALUE", "--name=VALUE", flags, "-h" and
// "--help", "--" before operands. The error message when an argument is not
// usable.
std::variant<ParsedArgs, std::string> parse_args(std::span<const OptionSpec> table, int argc, char** argv);

// A verb's command line read as every verb reads it: the options by `table`,
// "--help" printing `help`, and, where `operands` is given, exactly that many
// operands, or else `operands_error`. Holds the arguments to go on with, or
// the exit status to end with: 0 after the help, 2 for unusable arguments.
std::variant<ParsedArgs, int> read_verb_args(std::string_view verb, std::span<const OptionSpec> table,
                                             const std::string& help, int argc, char** argv,
                                             std::optional<std::size_t> operands = {},
                                             std::string_view operands_error = {});

// The "Options:" part of a help text, "-h, --help" last.
std::string options_help(std::span<const OptionSpec> table);

// Where the verbs that judge (check, probe) point for the rule they judge by,
// which the manual page writes out whole.
inline constexpr std::string_view verdict_pointer =
    "The last line is the verdict, by the rule in tickvane-feed(1), VERDICTS.\n";

// Every verb's exit statuses, and how it takes SIGINT and SIGTERM.
inline constexpr std::string_view exit_statuses =
    "Exit status: 0 ok (warnings or not), 1 failure, 2 a command line that cannot\n"
    "be used.\n";
inline constexpr std::string_view signal_handling =
    "Ctrl+C (SIGINT) or SIGTERM stops it; what it stopped is named on the last line.\n";

// "invalid value 'x' for '--seconds': expected a whole number from 0 to 86400"
std::string invalid_value(std::string_view name, std::string_view value, std::string_view expected);

}  // namespace tv::feed_tool
