#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "cli/option_table.hpp"

namespace tv::feed_tool {

// Every verb reports unusable arguments the same way: the error, then a line
// that points to the verb's help. Returns 2, the status for them.
int usage_error(std::string_view verb, std::string_view message);

// The commands' option tables are made of the record the client's command
// line uses too.
using cli::NumberRange;
using cli::OptionSpec;

// The options given, with each default filled in, and the other arguments.
struct ParsedArgs {
    std::span<const OptionSpec> table;                       // the options they were read by
    std::map<std::string, std::string, std::less<>> values;  // flags given map to ""
    std::vector<std::string_view> given;                     // the options given, in order, as the table names them
    std::vector<std::string> operands;
    bool help = false;

    bool has(std::string_view name) const { return values.contains(name); }
    const std::string& value(std::string_view name) const { return values.find(name)->second; }
};

// What a command takes besides its options, and when it checks their values.
struct ArgsShape {
    bool operands = true;  // without them, "--" and every argument that is no option is unexpected
    // Checks a value as soon as it is read, so that its complaint comes before
    // anything wrong later on the line; the complaint, or nothing.
    std::optional<std::string> (*check)(const OptionSpec& option, std::string_view value) = nullptr;
};

// Reads argv[1..] by `table`: "--name VALUE", "--name=VALUE", flags, "-h" and
// "--help", "--" before operands. The error message when an argument is not
// usable.
std::variant<ParsedArgs, std::string> parse_args(std::span<const OptionSpec> table, int argc, char** argv,
                                                 ArgsShape shape = {});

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

// Why `text` is not a value of `option`, which has a range: "invalid value
// '0' for '--seconds': expected a whole number from 1 to 86400"; nothing when
// it is one.
std::optional<std::string> number_complaint(const OptionSpec& option, std::string_view text);

// The value of the number option `name` in `args`, or why it is not usable.
std::variant<std::uint64_t, std::string> number_value(const ParsedArgs& args, std::string_view name);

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
