// The command-line parser as a pure function: accepted settings, the order in
// which faults surface, styling per stream, and robustness on arbitrary bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "base/utf8.hpp"
#include "cli/command_line.hpp"
#include "cli/command_line_suggest.hpp"
#include "cli/command_line_text.hpp"
#include "tickvane_version.hpp"

namespace tv::cli {

namespace {

// Puts a fixed program path in front as argv[0], so each case lists only the arguments the user
// typed. With the default, both streams get a default-constructed StreamStyles.
CommandLineOutcome parse(std::vector<std::string> arguments, StreamStyles styles = {}) {
    arguments.insert(arguments.begin(), "/usr/bin/tickvane");
    return parse_command_line(arguments, styles);
}

// `find` returns npos when there is no newline, and `substr(0, npos)` then keeps the whole text.
// So "a\nb" gives "a" and "a" stays "a".
std::string first_line(const std::string& text) { return text.substr(0, text.find('\n')); }

// One command line that must parse, with the url and max_rows the resulting Args must hold.
struct Accepted {
    std::vector<std::string> arguments;
    std::string url;
    std::uint64_t max_rows;
};

TEST(CommandLine, AcceptedCommandLinesYieldTheSettings) {
    // An empty argument list gives the defaults. A '+' sign and leading zeros are allowed, so "+7"
    // and "007" both read as 7. The zero-padded maximum is still UINT64_MAX, so leading zeros do
    // not count toward overflow. A lone "-" and an empty string are accepted as url values, and
    // non-ASCII url bytes pass through unchanged.
    const std::vector<Accepted> cases = {
        {{}, "ws://scanner.local:30106/ws", 50},
        {{"--max-rows", "0"}, "ws://scanner.local:30106/ws", 0},
        {{"--max-rows", "+7"}, "ws://scanner.local:30106/ws", 7},
        {{"--max-rows=007"}, "ws://scanner.local:30106/ws", 7},
        {{"--max-rows", "18446744073709551615"}, "ws://scanner.local:30106/ws", UINT64_MAX},
        {{"--max-rows=00000000000000000000000000018446744073709551615"}, "ws://scanner.local:30106/ws", UINT64_MAX},
        {{"--url", ""}, "", 50},
        {{"--url="}, "", 50},
        {{"--url=wss://h:1/ws?a=b"}, "wss://h:1/ws?a=b", 50},
        {{"--url", "-"}, "-", 50},
        {{"--url", "ws://\xc3\xa9t\xc3\xa9/ws", "--max-rows", "3", "--"}, "ws://\xc3\xa9t\xc3\xa9/ws", 3},
        {{"--max-rows", "5", "--url", "x y"}, "x y", 5},
    };
    // Each case parses on its own. A failure names the argument list, because the same assertions
    // run for every row.
    for (const Accepted& c : cases) {
        const CommandLineOutcome outcome = parse(c.arguments);
        const Args* args = std::get_if<Args>(&outcome);
        // gtest evaluates the streamed message only when the assertion fails. At that point the
        // outcome holds a CommandLineExit, and its error report explains the refusal.
        ASSERT_NE(args, nullptr) << testing::PrintToString(c.arguments) << "\n"
                                 << std::get<CommandLineExit>(outcome).err;
        EXPECT_EQ(args->url, c.url) << testing::PrintToString(c.arguments);
        EXPECT_EQ(args->max_rows, c.max_rows) << testing::PrintToString(c.arguments);
    }
}

// Here the vector is truly empty, without even argv[0]. The parser must still return defaults
// rather than needing a program path.
TEST(CommandLine, NoArgumentsAtAllMeansDefaults) {
    const CommandLineOutcome outcome = parse_command_line({}, {});
    ASSERT_TRUE(std::holds_alternative<Args>(outcome));
    EXPECT_EQ(std::get<Args>(outcome).max_rows, 50u);
}

// One command line that must be refused. Only the first line of the stderr report is compared,
// because the rest holds tips and usage.
struct Refused {
    std::vector<std::string> arguments;
    std::string first_line;  // of the report on standard error
};

// Which fault is reported when several are present, and corners of the syntax.
TEST(CommandLine, ReportsTheFaultMetFirst) {
    const std::vector<Refused> cases = {
        // A pending value is judged when the next option arrives...
        {{"--url", "--max-rows", "5"}, "error: a value is required for '--url <URL>' but none was supplied"},
        {{"--url", "-h"}, "error: a value is required for '--url <URL>' but none was supplied"},
        {{"--url", "--"}, "error: a value is required for '--url <URL>' but none was supplied"},
        {{"--max-rows", "x", "-V"},
         "error: invalid value 'x' for '--max-rows <MAX_ROWS>': invalid digit found in string"},
        {{"--url", "a", "--url", "b", "-h"}, "error: the argument '--url <URL>' cannot be used multiple times"},
        {{"--url=a", "--url"}, "error: a value is required for '--url <URL>' but none was supplied"},
        // ...but an argument that cannot be used at all is reported instead.
        {{"--max-rows", "x", "foo"}, "error: unexpected argument 'foo' found"},
        {{"--max-rows", "x", "--nope"}, "error: unexpected argument '--nope' found"},
        // Values that look like options are options.
        {{"--max-rows", "-5"}, "error: unexpected argument '-5' found"},
        {{"--url", "-x"}, "error: unexpected argument '-x' found"},
        // Short flags: only h and V exist, and the first one decides.
        {{"-xh"}, "error: unexpected argument '-x' found"},
        {{"-\xc3\xa9"}, "error: unexpected argument '-\xc3\xa9' found"},
        {{"-\xff"
          "h"},
         "error: unexpected argument '-\xef\xbf\xbd"
         "h' found"},
        {{"--\xe2\x82"}, "error: unexpected argument '--\xef\xbf\xbd' found"},
        {{"--=x"}, "error: unexpected argument '--' found"},
        {{"-"}, "error: unexpected argument '-' found"},
        {{"--", "x"}, "error: unexpected argument 'x' found"},
        // Numbers are read left to right: the first fault met is the one named.
        {{"--max-rows=99999999999999999999x"},
         "error: invalid value '99999999999999999999x' for '--max-rows <MAX_ROWS>': number too large to fit in target "
         "type"},
        {{"--max-rows=1x99999999999999999999"},
         "error: invalid value '1x99999999999999999999' for '--max-rows <MAX_ROWS>': invalid digit found in string"},
        {{"--max-rows", " 1"}, "error: invalid value ' 1' for '--max-rows <MAX_ROWS>': invalid digit found in string"},
        {{"--max-rows", "++1"},
         "error: invalid value '++1' for '--max-rows <MAX_ROWS>': invalid digit found in string"},
        {{"--max-rows", "\xd9\xa3"},
         "error: invalid value '\xd9\xa3' for '--max-rows <MAX_ROWS>': invalid digit found in string"},
        {{"--max-rows", ""},
         "error: invalid value '' for '--max-rows <MAX_ROWS>': cannot parse integer from empty string"},
    };
    // Every refusal has the same shape: exit status 2, nothing on stdout, and the reason in the
    // first line of stderr.
    for (const Refused& c : cases) {
        const CommandLineOutcome outcome = parse(c.arguments);
        const CommandLineExit* exit = std::get_if<CommandLineExit>(&outcome);
        ASSERT_NE(exit, nullptr) << testing::PrintToString(c.arguments);
        EXPECT_EQ(exit->status, 2) << testing::PrintToString(c.arguments);
        EXPECT_EQ(exit->out, "") << testing::PrintToString(c.arguments);
        EXPECT_EQ(first_line(exit->err), c.first_line) << testing::PrintToString(c.arguments);
    }
}

// The first of -h or -V to be met decides what is printed. In "--version --bogus", the unknown
// argument after it is never examined, so the exit status stays 0.
TEST(CommandLine, FlagsOnlyCountUntilTheFirstOneActs) {
    EXPECT_EQ(std::get<CommandLineExit>(parse({"-Vh"})).out, "tickvane " + std::string(tv::tickvane_version) + "\n");
    // With -h first, the help text is printed, and its first line is the description.
    EXPECT_EQ(first_line(std::get<CommandLineExit>(parse({"-hV"})).out), "Terminal UI for Korvelle market scanner");
    EXPECT_EQ(std::get<CommandLineExit>(parse({"--version", "--bogus"})).status, 0);
}

// Each misspelt long option is paired with the tip the report must name, or with an empty string
// when no tip may appear. "--VERSION" gets no tip, so upper case is not matched to "--version".
// "--rows" and "--zzz" score too low to earn one.
TEST(CommandLine, TipsNameTheClosestOption) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"--urll", "'--url'"},
        {"--ur", "'--url'"},
        {"--max-row", "'--max-rows'"},
        {"--maxrows", "'--max-rows'"},
        {"--halp", "'--help'"},
        {"--verison", "'--version'"},
        {"--VERSION", ""},
        {"--rows", ""},
        {"--zzz", ""},
    };
    // The tip's position is located in the report, and the line from there on must end with the
    // quoted option. When no tip is expected, the tip text must not occur anywhere in stderr.
    for (const auto& [argument, tip] : cases) {
        const std::string err = std::get<CommandLineExit>(parse({argument})).err;
        const std::size_t at = err.find("tip: a similar argument exists: ");
        if (tip.empty()) {
            EXPECT_EQ(at, std::string::npos) << argument << "\n" << err;
        } else {
            ASSERT_NE(at, std::string::npos) << argument << "\n" << err;
            EXPECT_EQ(first_line(err.substr(at)), "tip: a similar argument exists: " + tip) << argument;
        }
    }
}

// The usage line shows the last path component of argv[0]. Trailing "/" and "." components are
// dropped, so "./bin/tv/" and "bin/tv/." both give "tv". When no usable component is left ("/",
// "", "..", ".") or the bytes are not UTF-8, the default name is shown.
TEST(CommandLine, UsageNameIsTheLastComponentOfTheProgramPath) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"/usr/local/bin/tickvane", "tickvane"},
        {"tv", "tv"},
        {"./bin/tv/", "tv"},
        {"bin/tv/.", "tv"},
        {"/", "tickvane"},
        {"", "tickvane"},
        {"bin/..", "tickvane"},
        {".", "tickvane"},
        {"bin/tv\xff", "tickvane"},
    };
    for (const auto& [argv0, name] : cases) {
        // The vector is built here rather than through parse(), so that argv[0] varies. The "-h"
        // produces the help text that contains the usage line.
        const std::vector<std::string> argv{argv0, "-h"};
        const std::string out = std::get<CommandLineExit>(parse_command_line(argv, {})).out;
        // The leading and trailing newlines anchor the match to a whole usage line, not to a
        // substring of some other line.
        EXPECT_NE(out.find("\nUsage: " + name + " [OPTIONS]\n"), std::string::npos) << argv0 << "\n" << out;
    }
}

// With stdout styled, the help uses ANSI SGR sequences: ESC[1m bold, ESC[4m underline, ESC[0m
// reset. The option columns stay aligned as if the escapes were not there, so padding is measured
// on visible text.
TEST(CommandLine, StyledHelpOnATerminal) {
    const CommandLineExit exit = std::get<CommandLineExit>(parse({"--help"}, {.out = true}));
    EXPECT_EQ(exit.out,
              "Terminal UI for Korvelle market scanner\n"
              "\n"
              "\x1b[1m\x1b[4mUsage:\x1b[0m \x1b[1mtickvane\x1b[0m [OPTIONS]\n"
              "\n"
              "\x1b[1m\x1b[4mOptions:\x1b[0m\n"
              "      \x1b[1m--url\x1b[0m <URL>            [default: ws://scanner.local:30106/ws]\n"
              "      \x1b[1m--max-rows\x1b[0m <MAX_ROWS>  [default: 50]\n"
              "  \x1b[1m-h\x1b[0m, \x1b[1m--help\x1b[0m                 Print help\n"
              "  \x1b[1m-V\x1b[0m, \x1b[1m--version\x1b[0m              Print version\n");
    // Help goes only to stdout, so stderr stays empty.
    EXPECT_EQ(exit.err, "");
    // The version line carries no styling, even when stdout is styled.
    EXPECT_EQ(std::get<CommandLineExit>(parse({"-V"}, {.out = true})).out,
              "tickvane " + std::string(tv::tickvane_version) + "\n");
}

// On a styled stderr, "error:" is bold red (ESC[31m), the offending argument yellow (ESC[33m), and
// the tip and suggestion green (ESC[32m). "--help" in the footer is bold.
TEST(CommandLine, StyledErrorOnATerminal) {
    EXPECT_EQ(std::get<CommandLineExit>(parse({"--urll"}, {.err = true})).err,
              "\x1b[1m\x1b[31merror:\x1b[0m unexpected argument '\x1b[33m--urll\x1b[0m' found\n"
              "\n"
              "  \x1b[32mtip:\x1b[0m a similar argument exists: '\x1b[32m--url\x1b[0m'\n"
              "\n"
              "\x1b[1m\x1b[4mUsage:\x1b[0m \x1b[1mtickvane\x1b[0m [OPTIONS]\n"
              "\n"
              "For more information, try '\x1b[1m--help\x1b[0m'.\n");
    // An invalid value is also shown in yellow, and the option with its value name in bold.
    EXPECT_EQ(first_line(std::get<CommandLineExit>(parse({"--max-rows=x"}, {.err = true})).err),
              "\x1b[1m\x1b[31merror:\x1b[0m invalid value '\x1b[33mx\x1b[0m' for "
              "'\x1b[1m--max-rows <MAX_ROWS>\x1b[0m': invalid digit found in string");
}

// Styling follows the stream being written. Help on stdout stays plain when only stderr is styled,
// and an error on stderr stays plain when only stdout is styled.
TEST(CommandLine, EachStreamIsStyledOnItsOwn) {
    const CommandLineExit help = std::get<CommandLineExit>(parse({"-h"}, {.err = true}));
    EXPECT_EQ(help.out.find('\x1b'), std::string::npos);
    const CommandLineExit error = std::get<CommandLineExit>(parse({"-x"}, {.out = true}));
    EXPECT_EQ(error.err.find('\x1b'), std::string::npos);
}

// Whatever the bytes, the parser answers, and what it prints is well-formed
// UTF-8 in the usual report shape.
TEST(CommandLine, ArbitraryBytesNeverBreakTheParser) {
    // The fixed seed makes the byte sequence, and so any failing round, reproducible from run to
    // run.
    std::mt19937 random(20240611);
    // Real option spellings, separators, signs and non-ASCII byte runs are mixed in. This lets
    // random arguments reach the parser's deeper branches, not only the unknown-argument path.
    const std::vector<std::string> pieces = {"--url",  "--max-rows",  "-h", "-V",   "--",       "-",
                                             "=",      "+",           "7",  "\xff", "\xe2\x82", "\xf0\x9f\x98\x80",
                                             "--url=", "--max-rows=", "-x", "a"};
    // Each round builds a fresh argv and checks the outcome's invariants.
    for (int round = 0; round < 3000; ++round) {
        std::vector<std::string> argv;
        // count is 0 to 5 and the loop is inclusive, so argv holds 1 to 6 elements. The first
        // element is random too and acts as the program path.
        const int count = static_cast<int>(random() % 6);
        for (int i = 0; i <= count; ++i) {
            std::string argument;
            // parts is 0 to 3, so an argument may be empty.
            const int parts = static_cast<int>(random() % 4);
            for (int p = 0; p < parts; ++p) {
                if (random() % 2 == 0) {
                    argument += pieces[random() % pieces.size()];
                } else {
                    // Any byte value is possible here, including NUL and bytes that break UTF-8.
                    argument += static_cast<char>(random() % 256);
                }
            }
            argv.push_back(argument);
        }
        // stdout is styled on even rounds and stderr on multiples of three. Rounds 0, 1, 2 and 3
        // already cover all four combinations.
        const CommandLineOutcome outcome = parse_command_line(argv, {.out = round % 2 == 0, .err = round % 3 == 0});
        const CommandLineExit* exit = std::get_if<CommandLineExit>(&outcome);
        // An accepted command line has no printed output to check.
        if (exit == nullptr) continue;
        const std::string shown = testing::PrintToString(argv);
        // Only two statuses exist: 0 after help or version, and 2 after a refusal.
        ASSERT_TRUE(exit->status == 0 || exit->status == 2) << shown;
        // Invalid input bytes must never reach either stream raw; the refusal cases show them as
        // the replacement character.
        ASSERT_TRUE(base::is_valid_utf8(exit->out) && base::is_valid_utf8(exit->err)) << shown;
        if (exit->status == 2) {
            ASSERT_EQ(exit->out, "") << shown;
            // The footer is checked in both its plain and bold forms, because stderr styling
            // varies by round.
            ASSERT_TRUE(exit->err.ends_with("For more information, try '--help'.\n") ||
                        exit->err.ends_with("For more information, try '\x1b[1m--help\x1b[0m'.\n"))
                << shown;
        } else {
            ASSERT_EQ(exit->err, "") << shown;
        }
    }
}

// "hahaahahah" scores below the threshold for every word, so there is no suggestion. "te" scores
// the same against "test" and "temp", and the later candidate, "temp", is returned.
TEST(CommandLineSuggest, PicksTheMostSimilarCandidateAboveTheThreshold) {
    const std::vector<std::string_view> words = {"test", "possible", "values"};
    EXPECT_EQ(most_similar("tst", words), "test");
    EXPECT_EQ(most_similar("hahaahahah", words), std::nullopt);
    const std::vector<std::string_view> tied = {"test", "temp", "possible", "values"};
    EXPECT_EQ(most_similar("te", tied), "temp");
    const std::vector<std::string_view> close = {"alignmentStart", "alignmentScore"};
    EXPECT_EQ(most_similar("alignmentScorr", close), "alignmentScore");
    // Worked example: all 6 letters of MARTHA match, and the swapped T/H count as one
    // transposition. That gives (6/6 + 6/6 + 5/6) / 3 = 17/18.
    EXPECT_DOUBLE_EQ(jaro_similarity(U"MARTHA", U"MARHTA"), 17.0 / 18.0);
    // Two empty strings count as identical, while an empty string against a non-empty one scores
    // 0. The U"" literals show that the comparison runs over code points, not bytes.
    EXPECT_DOUBLE_EQ(jaro_similarity(U"", U""), 1.0);
    EXPECT_DOUBLE_EQ(jaro_similarity(U"a", U""), 0.0);
}

}  // namespace

}  // namespace tv::cli
