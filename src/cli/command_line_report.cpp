/*
 * Builds the help, version and error texts for the command line. Every text goes through
 * StyledText, which wraps a piece in an ANSI escape sequence and a reset only when styling is on
 * and the piece has a role other than plain. The same calls therefore yield either plain or
 * coloured output. help_text first measures the widest option column over command_options, then
 * lays out each option line to that width. error_report words the fault, adds the suggestion when
 * one is set, and ends with the usage line and a pointer to --help.
 */
#include "cli/command_line_report.hpp"

#include <algorithm>

#include "cli/command_line_text.hpp"
#include "tickvane_version.hpp"

namespace tv::cli {

namespace {

// Roles of text in a report and the escape sequences that show them.
enum class Role { plain, heading, literal, error, valid, invalid };

// Plain maps to the empty string. add never styles plain pieces, so no reset follows plain text.
std::string_view style_start(Role role) {
    switch (role) {
        case Role::heading: return "\x1b[1m\x1b[4m";  // bold, underlined
        case Role::literal: return "\x1b[1m";         // bold
        case Role::error: return "\x1b[1m\x1b[31m";   // bold red
        case Role::valid: return "\x1b[32m";          // green
        case Role::invalid: return "\x1b[33m";        // yellow
        case Role::plain: break;
    }
    return "";
}

constexpr std::string_view style_reset = "\x1b[0m";

// Text built piece by piece, each piece styled only when styling is on.
struct StyledText {
    bool styled;
    std::string text;

    // Returns itself so that calls chain. A styled piece is followed by a reset, so its style does
    // not leak into the next piece.
    StyledText& add(std::string_view piece, Role role = Role::plain) {
        if (styled && role != Role::plain) {
            text += style_start(role);
            text += piece;
            text += style_reset;
        } else {
            text += piece;
        }
        return *this;
    }
};

void add_usage(StyledText& out, std::string_view program) {
    // The program name comes from the process arguments, so its control characters are escaped
    // before it is echoed.
    out.add("Usage:", Role::heading).add(" ").add(escape_controls(program), Role::literal).add(" [OPTIONS]");
}

// The option column of a help line without its two-space indent: the short
// form and ", " (or four spaces), the long form and the value name.
std::size_t option_column_width(const OptionSpec& option) { return 4 + option_display(option).size(); }

void add_option_line(StyledText& out, const OptionSpec& option, std::size_t column_width) {
    out.add("  ");
    if (!option.short_name.empty()) {
        out.add(option.short_name, Role::literal).add(", ");
    } else {
        out.add("    ");
    }
    out.add(option.name, Role::literal);
    if (takes_value(option)) out.add(" ").add(option.value);
    // Pads to the widest column plus two spaces. "--help" has width 4+6=10 and "--max-rows
    // <MAX_ROWS>" has 4+21=25, so "--help" gets 25-10+2=17 spaces. The subtraction cannot wrap
    // because column_width is the maximum over this same table.
    out.add(std::string(column_width - option_column_width(option) + 2, ' '));
    // A value option shows its default in place of help text, and its help field is left empty in
    // the table.
    if (takes_value(option)) {
        out.add("[default: ").add(option.default_value).add("]");
    } else {
        out.add(option.help);
    }
    out.add("\n");
}

void add_message(StyledText& out, const CommandLineError& error) {
    // Only some faults concern an option; when none is set, the option text is empty.
    const std::string option = error.option != nullptr ? option_display(*error.option) : std::string();
    // What the user typed is echoed with its control characters escaped.
    const std::string text = escape_controls(error.text);
    switch (error.fault) {
        case CommandLineFault::unknown_argument:
            out.add("unexpected argument '").add(text, Role::invalid).add("' found");
            break;
        case CommandLineFault::missing_value:
            out.add("a value is required for '").add(option, Role::invalid).add("' but none was supplied");
            break;
        case CommandLineFault::used_twice:
            out.add("the argument '").add(option, Role::invalid).add("' cannot be used multiple times");
            break;
        case CommandLineFault::invalid_value:
            out.add("invalid value '").add(text, Role::invalid).add("' for '").add(option, Role::literal);
            out.add("': ").add(error.reason);
            break;
        case CommandLineFault::invalid_utf8: out.add("invalid UTF-8 was detected in one or more arguments"); break;
        case CommandLineFault::unexpected_value:
            out.add("unexpected value '").add(text, Role::invalid).add("' for '").add(option, Role::literal);
            out.add("' found; no more were expected");
            break;
    }
}

}  // namespace

std::string help_text(std::string_view program, bool styled) {
    // Starts from zero and keeps the largest option column, so every help text starts at the same
    // column.
    std::size_t column_width = 0;
    for (const OptionSpec& option : command_options) {
        column_width = std::max(column_width, option_column_width(option));
    }

    StyledText out{styled, {}};
    out.add(command_about).add("\n\n");
    add_usage(out, program);
    out.add("\n\n").add("Options:", Role::heading).add("\n");
    for (const OptionSpec& option : command_options) add_option_line(out, option, column_width);
    return std::move(out.text);
}

std::string version_text() { return std::string(command_name) + " " + std::string(tickvane_version) + "\n"; }

std::string error_report(const CommandLineError& error, std::string_view program, bool styled) {
    StyledText out{styled, {}};
    out.add("error:", Role::error).add(" ");
    add_message(out, error);
    // The suggestion is shown by its long name only, without a value name.
    if (error.suggestion != nullptr) {
        out.add("\n\n  ").add("tip:", Role::valid).add(" a similar argument exists: '");
        out.add(error.suggestion->name, Role::valid).add("'");
    }
    out.add("\n\n");
    add_usage(out, program);
    out.add("\n\nFor more information, try '").add("--help", Role::literal).add("'.\n");
    return std::move(out.text);
}

}  // namespace tv::cli
