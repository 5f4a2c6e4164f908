#include "cli/command_line.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/result.hpp"
#include "cli/command_line_options.hpp"
#include "cli/command_line_report.hpp"
#include "cli/command_line_suggest.hpp"
#include "cli/command_line_text.hpp"

namespace tv::cli {

namespace {

struct HelpRequested {};
struct VersionRequested {};

// Why parsing stopped before the end of the arguments.
using Stop = std::variant<HelpRequested, VersionRequested, CommandLineError>;

// A value option met without an attached value: its value, if any, is the
// next argument. It takes effect only once the next option (or the end) shows
// that nothing more belongs to it, which fixes the order errors surface in.
struct PendingOption {
    const OptionSpec* option;
    std::optional<std::string_view> value;
};

struct ParseState {
    std::optional<std::string> url;
    std::optional<std::uint64_t> max_rows;
    std::optional<PendingOption> pending;
    bool awaiting_value = false;    // the next plain argument is the pending option's value
    bool only_positionals = false;  // after "--"
};

CommandLineError refused(CommandLineFault fault, std::string text, const OptionSpec* option = nullptr) {
    return CommandLineError{fault, std::move(text), option, {}, nullptr};
}

// Optional "+" then ASCII digits, read left to right, so whichever fault comes
// first is the one reported.
base::Result<std::uint64_t> parse_row_limit(std::string_view text) {
    if (text.empty()) return base::Error{"cannot parse integer from empty string"};
    std::string_view digits = text;
    if (digits.front() == '+') digits.remove_prefix(1);
    if (digits.empty()) return base::Error{"invalid digit found in string"};
    std::uint64_t value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return base::Error{"invalid digit found in string"};
        const auto digit = static_cast<std::uint64_t>(c - '0');
        if (value > (UINT64_MAX - digit) / 10) return base::Error{"number too large to fit in target type"};
        value = value * 10 + digit;
    }
    return value;
}

std::optional<Stop> resolve_pending(ParseState& state);

// Applies one occurrence of an option; a value option gets `value` if one was given.
std::optional<Stop> apply_option(ParseState& state, const OptionSpec& option, std::optional<std::string_view> value) {
    if (auto stop = resolve_pending(state)) return stop;
    if (option.name == help_option.name) return HelpRequested{};
    if (option.name == version_option.name) return VersionRequested{};
    const bool is_url = option.name == url_option.name;
    if (!value) return refused(CommandLineFault::missing_value, {}, &option);
    const bool seen = is_url ? state.url.has_value() : state.max_rows.has_value();
    if (seen) return refused(CommandLineFault::used_twice, {}, &option);
    if (!base::is_valid_utf8(*value)) return refused(CommandLineFault::invalid_utf8, {});

    if (is_url) {
        state.url = std::string(*value);
        return std::nullopt;
    }
    base::Result<std::uint64_t> rows = parse_row_limit(*value);
    if (!rows) {
        CommandLineError error = refused(CommandLineFault::invalid_value, std::string(*value), &option);
        error.reason = rows.error().message;
        return error;
    }
    state.max_rows = rows.value();
    return std::nullopt;
}

std::optional<Stop> resolve_pending(ParseState& state) {
    if (!state.pending) return std::nullopt;
    const PendingOption pending = *state.pending;
    state.pending.reset();
    state.awaiting_value = false;
    return apply_option(state, *pending.option, pending.value);
}

// An argument that cannot be used. Whatever the pending option would have
// reported gives way to this.
Stop unknown_argument(ParseState& state, std::string shown, const OptionSpec* suggestion = nullptr) {
    (void)resolve_pending(state);
    CommandLineError error = refused(CommandLineFault::unknown_argument, std::move(shown));
    error.suggestion = suggestion;
    return error;
}

// "--name" or "--name=value"; `body` is what follows the dashes.
std::optional<Stop> parse_long(ParseState& state, std::string_view body) {
    const std::size_t equals = body.find('=');
    const std::string_view name = body.substr(0, equals);
    const std::optional<std::string_view> value =
        equals == std::string_view::npos ? std::nullopt : std::optional(body.substr(equals + 1));

    const OptionSpec* option = base::is_valid_utf8(name) ? find_long_option(name) : nullptr;
    if (option == nullptr) {
        std::array<std::string_view, command_options.size()> long_names;
        for (std::size_t i = 0; i < command_options.size(); ++i) long_names[i] = long_name(command_options[i]);
        const std::optional<std::string_view> similar = most_similar(name, long_names);
        return unknown_argument(state, "--" + base::utf8_lossy(name), similar ? find_long_option(*similar) : nullptr);
    }
    if (takes_value(*option)) {
        if (value) return apply_option(state, *option, value);
        if (auto stop = resolve_pending(state)) return stop;
        state.pending = PendingOption{option, std::nullopt};
        state.awaiting_value = true;
        return std::nullopt;
    }
    if (value) {
        (void)resolve_pending(state);
        return refused(CommandLineFault::unexpected_value, base::utf8_lossy(*value), option);
    }
    return apply_option(state, *option, std::nullopt);
}

// "-hV": short flags, one character each. Every short flag ends parsing, so
// only the first character can matter.
std::optional<Stop> parse_short(ParseState& state, std::string_view cluster) {
    const base::Utf8Step first = base::decode_utf8_step(cluster);
    if (!first.valid) return unknown_argument(state, "-" + base::utf8_lossy(cluster));
    if (const OptionSpec* option = find_short_option(first.code_point)) {
        return apply_option(state, *option, std::nullopt);
    }
    return unknown_argument(state, "-" + base::utf8_lossy(cluster.substr(0, first.length)));
}

std::optional<Stop> parse_argument(ParseState& state, std::string_view argument) {
    if (!state.only_positionals) {
        if (argument == "--") {
            state.only_positionals = true;
            return std::nullopt;
        }
        if (argument.starts_with("--")) return parse_long(state, argument.substr(2));
        // A lone "-" is a value (standard input by convention), not a flag.
        if (argument.starts_with("-") && argument.size() > 1) return parse_short(state, argument.substr(1));
        if (state.awaiting_value) {
            state.pending->value = argument;
            state.awaiting_value = false;
            return std::nullopt;
        }
    }
    // The command takes no positional arguments.
    return unknown_argument(state, base::utf8_lossy(argument));
}

std::optional<Stop> parse_arguments(ParseState& state, std::span<const std::string> arguments) {
    for (const std::string& argument : arguments) {
        if (auto stop = parse_argument(state, argument)) return stop;
    }
    return resolve_pending(state);
}

CommandLineExit exit_for(const Stop& stop, std::string_view program, StreamStyles styles) {
    if (std::holds_alternative<HelpRequested>(stop)) return {0, help_text(program, styles.out), {}};
    if (std::holds_alternative<VersionRequested>(stop)) return {0, version_text(), {}};
    return {2, {}, error_report(std::get<CommandLineError>(stop), program, styles.err)};
}

}  // namespace

CommandLineOutcome parse_command_line(std::span<const std::string> argv, StreamStyles styles) {
    const std::string program = argv.empty() ? std::string(command_name) : invoked_name(argv[0], command_name);
    ParseState state;
    if (auto stop = parse_arguments(state, argv.empty() ? argv : argv.subspan(1))) {
        return exit_for(*stop, program, styles);
    }

    return Args{state.url.value_or(std::string(default_url)), state.max_rows.value_or(default_max_rows)};
}

}  // namespace tv::cli
