// The command line as a user meets it: its two output streams and its exit
// status, compared byte for byte. The table is read in process; the real
// program, started for a few of its cases, shows that it passes its
// arguments on byte for byte, unstyled into pipes, and prints and exits with
// what the parser gives.
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "cli/command_line.hpp"
#include "support/program_run.hpp"
#include "tickvane_version.hpp"

namespace tv::cli {

namespace {

using test_support::ProgramRun;
using test_support::run_program;

const std::string help =
    "Terminal UI for Korvelle market scanner\n"
    "\n"
    "Usage: tickvane [OPTIONS]\n"
    "\n"
    "Options:\n"
    "      --url <URL>            [default: ws://scanner.local:30106/ws]\n"
    "      --max-rows <MAX_ROWS>  [default: 50]\n"
    "  -h, --help                 Print help\n"
    "  -V, --version              Print version\n";

const std::string version = "tickvane " + std::string(tv::tickvane_version) + "\n";

// The report around one "error:" line, as every refused command line ends.
std::string report(const std::string& message) {
    return "error: " + message + "\n\nUsage: tickvane [OPTIONS]\n\nFor more information, try '--help'.\n";
}

struct Case {
    std::string name;
    std::vector<std::string> arguments;  // after the program path
    int status;
    std::string out;
    std::string err;
};

std::vector<std::string> argv_of(const Case& c) {
    std::vector<std::string> argv{TICKVANE_BINARY};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    return argv;
}

const std::string bad_rows = "for '--max-rows <MAX_ROWS>': ";

const std::vector<Case> texts{
    Case{"ShortHelp", {"-h"}, 0, help, ""}, Case{"LongHelp", {"--help"}, 0, help, ""},
    Case{"HelpFirstInCluster", {"-hV"}, 0, help, ""}, Case{"ShortVersion", {"-V"}, 0, version, ""},
    Case{"LongVersion", {"--version"}, 0, version, ""},
    Case{"HelpAfterValidOption", {"--max-rows", "9", "--help"}, 0, help, ""},

    Case{"RowsWithLetter",
         {"--max-rows", "7x"},
         2,
         "",
         report("invalid value '7x' " + bad_rows + "invalid digit found in string")},
    Case{"RowsEmptyAfterEquals",
         {"--max-rows="},
         2,
         "",
         report("invalid value '' " + bad_rows + "cannot parse integer from empty string")},
    Case{"RowsTwoToThe64",
         {"--max-rows", "18446744073709551616"},
         2,
         "",
         report("invalid value '18446744073709551616' " + bad_rows + "number too large to fit in target type")},
    Case{"RowsLonePlus",
         {"--max-rows=+"},
         2,
         "",
         report("invalid value '+' " + bad_rows + "invalid digit found in string")},
    Case{"RowsNegative",
         {"--max-rows=-1"},
         2,
         "",
         report("invalid value '-1' " + bad_rows + "invalid digit found in string")},

    Case{"MisspelledOption",
         {"--urll"},
         2,
         "",
         "error: unexpected argument '--urll' found\n"
         "\n"
         "  tip: a similar argument exists: '--url'\n"
         "\n"
         "Usage: tickvane [OPTIONS]\n"
         "\n"
         "For more information, try '--help'.\n"},
    Case{"MisspelledOptionWithValue",
         {"--max-row=5"},
         2,
         "",
         "error: unexpected argument '--max-row' found\n\n  tip: a similar argument exists: '--max-rows'\n\n"
         "Usage: tickvane [OPTIONS]\n\nFor more information, try '--help'.\n"},
    Case{"UnknownOptionWithoutTip", {"--bogus"}, 2, "", report("unexpected argument '--bogus' found")},
    Case{"UnknownShortOption", {"-x"}, 2, "", report("unexpected argument '-x' found")},
    Case{"UrlTwice",
         {"--url", "a", "--url=b"},
         2,
         "",
         report("the argument '--url <URL>' cannot be used multiple times")},
    Case{"RowsTwice",
         {"--max-rows=1", "--max-rows", "1"},
         2,
         "",
         report("the argument '--max-rows <MAX_ROWS>' cannot be used multiple times")},
    Case{"UrlWithoutValue", {"--url"}, 2, "", report("a value is required for '--url <URL>' but none was supplied")},
    Case{"RowsFollowedByOption",
         {"--max-rows", "--url", "x"},
         2,
         "",
         report("a value is required for '--max-rows <MAX_ROWS>' but none was supplied")},
    Case{"UrlNotUtf8", {"--url=ws://\xff/ws"}, 2, "", report("invalid UTF-8 was detected in one or more arguments")},
    Case{"RowsNotUtf8", {"--max-rows", "1\xc3"}, 2, "", report("invalid UTF-8 was detected in one or more arguments")},
    Case{"ExtraArgument", {"foo"}, 2, "", report("unexpected argument 'foo' found")},
    Case{"ExtraArgumentAfterValue", {"--url", "a", "b"}, 2, "", report("unexpected argument 'b' found")},
    Case{"ExtraArgumentNotUtf8", {"ab\xff"}, 2, "", report("unexpected argument 'ab\xef\xbf\xbd' found")},
    Case{"OptionAfterDoubleDash", {"--", "--help"}, 2, "", report("unexpected argument '--help' found")},
    Case{"ValueAttachedToFlag",
         {"--help=yes"},
         2,
         "",
         report("unexpected value 'yes' for '--help' found; no more were expected")},

    // What the user typed is echoed, but never a control character: this
    // one would set the terminal's title.
    Case{"TitleSequenceEscaped",
         {"\x1b]0;owned\x07"},
         2,
         "",
         report("unexpected argument '\\u{1b}]0;owned\\u{7}' found")},
    Case{"ControlsInAValueEscaped",
         {"--max-rows=7\r\n\xc2\x9b"
          "2J\x7f"},
         2,
         "",
         report("invalid value '7\\u{d}\\u{a}\\u{9b}2J\\u{7f}' " + bad_rows + "invalid digit found in string")},
    Case{"ControlsInAnAttachedValueEscaped",
         {"--version=\t\xe2\x80\xae"},
         2,
         "",
         report("unexpected value '\\u{9}\\u{202e}' for '--version' found; no more were expected")},
    Case{"OtherTextKeptAsTyped",
         {"caf\xc3\xa9 \\u{1b} \xe4\xb8\xad"},
         2,
         "",
         report("unexpected argument 'caf\xc3\xa9 \\u{1b} \xe4\xb8\xad' found")}};

// The whole table in one test: each case is a call, not a process of its own.
TEST(CommandLineTexts, EachPrintsAndExitsAsExpected) {
    for (const Case& c : texts) {
        SCOPED_TRACE(c.name);
        const CommandLineOutcome outcome = parse_command_line(argv_of(c), {});
        const CommandLineExit* exit = std::get_if<CommandLineExit>(&outcome);
        if (exit == nullptr) {
            ADD_FAILURE() << "the arguments were accepted";
            continue;
        }
        EXPECT_EQ(exit->out, c.out);
        EXPECT_EQ(exit->err, c.err);
        EXPECT_EQ(exit->status, c.status);
    }
}

// Help on standard output with status 0; a refusal on standard error with
// status 2, its bytes (controls, invalid UTF-8) as the program was given them.
TEST(BinaryCommandLine, TheProgramPrintsAndExitsAsTheParserSays) {
    for (const Case& c : {
             Case{"LongHelp", {"--help"}, 0, help, ""},
             Case{"ShortVersion", {"-V"}, 0, version, ""},
             Case{
                 "ControlsInAValueEscaped",
                 {"--max-rows=7\r\n\xc2\x9b"
                  "2J\x7f"},
                 2,
                 "",
                 report("invalid value '7\\u{d}\\u{a}\\u{9b}2J\\u{7f}' " + bad_rows + "invalid digit found in string")},
             Case{"ExtraArgumentNotUtf8", {"ab\xff"}, 2, "", report("unexpected argument 'ab\xef\xbf\xbd' found")},
         }) {
        SCOPED_TRACE(c.name);
        const ProgramRun run = run_program(TICKVANE_BINARY, argv_of(c));
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.status, c.status);
    }
}

TEST(BinaryCommandLine, UsageNamesTheProgramAsInvoked) {
    const ProgramRun run = run_program(TICKVANE_BINARY, {"/opt/tools/tv-alias", "--nope"});
    EXPECT_EQ(run.err,
              "error: unexpected argument '--nope' found\n\nUsage: tv-alias [OPTIONS]\n\n"
              "For more information, try '--help'.\n");
    EXPECT_EQ(run.status, 2);

    const ProgramRun help_run = run_program(TICKVANE_BINARY, {"/opt/tools/tv-alias", "-h"});
    EXPECT_NE(help_run.out.find("\nUsage: tv-alias [OPTIONS]\n"), std::string::npos) << help_run.out;
    // The version line names the command, whatever it was invoked as.
    EXPECT_EQ(run_program(TICKVANE_BINARY, {"/opt/tools/tv-alias", "-V"}).out, version);

    const ProgramRun escaped = run_program(TICKVANE_BINARY, {"/opt/\x1b[2Jtv\x1b[m", "--nope"});
    EXPECT_EQ(escaped.err,
              "error: unexpected argument '--nope' found\n\nUsage: \\u{1b}[2Jtv\\u{1b}[m [OPTIONS]\n\n"
              "For more information, try '--help'.\n");
}

// Without a descriptor left for the runtime's event queue the program ends at
// once with status 101, before help, version or a command-line error. The
// shell first closes what the test runner may have left open beyond the three
// standard streams, so that one descriptor is free as in a plain shell.
TEST(BinaryStart, RuntimeThatCannotBeBuiltComesFirst) {
    const std::string command =
        "for fd in /proc/$$/fd/*; do fd=${fd##*/}; if [ \"$fd\" -gt 2 ]; then eval \"exec $fd>&-\"; fi; done; "
        "ulimit -n 4; UBSAN_OPTIONS=suppressions=\"$2\" exec \"$0\" \"$1\"";
    for (const char* argument : {"--help", "--version", "--bogus"}) {
        SCOPED_TRACE(argument);
        const ProgramRun run = run_program("/bin/bash", {"bash", "-c", command, TICKVANE_BINARY, argument,
                                                         TICKVANE_SOURCE_DIR "/tests/shell/no_descriptors.supp"});
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "Failed building the Runtime: Too many open files (os error 24)\n");
        EXPECT_EQ(run.status, 101);
    }
}

}  // namespace

}  // namespace tv::cli
