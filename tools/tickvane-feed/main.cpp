/*
 * Entry point of tickvane-feed: the first argument picks a command from the verbs table, which
 * then runs with the argument list shifted by one. Top-level --help and --version are checked only
 * after no command name matched, and any other first argument, or none at all, is a usage error.
 * The usage text is built from the same table, with names padded to the widest one so every
 * summary starts in the same column.
 */
#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <string_view>

#include "client/check.hpp"
#include "client/probe.hpp"
#include "client/receive.hpp"
#include "client/record.hpp"
#include "command_line/command_line.hpp"
#include "server/serve.hpp"
#include "tickvane_version.hpp"

namespace {

// One command of the tool: its name, its lines in the usage text (a line feed
// starts another line in the summary's column) and what runs it, with argv[0]
// its name.
struct Verb {
    std::string_view name;
    std::string_view summary;
    // Receives argc - 1 and argv + 1, so its argv[0] is the command name and its own options
    // follow.
    int (*run)(int argc, char** argv);
};

// In the order the usage text lists them.
constexpr std::array verbs{
    Verb{"serve", "run a demo scanner server that pushes a simulated market,\nor play back a recording",
         tv::feed_tool::run_serve},
    Verb{"check", "decode feed messages and explain every rejection", tv::feed_tool::run_check},
    Verb{"probe", "connect as tickvane does and say why a server does not connect", tv::feed_tool::run_probe},
    Verb{"record", "write a server's messages with their arrival times to a file", tv::feed_tool::run_record},
    Verb{"receive", "read a ws:// or wss:// feed, discard it and count what arrived", tv::feed_tool::run_receive},
};

std::string usage() {
    std::size_t name_width = 0;
    // With "receive" as the longest name (7), summaries start at column 2 + 7 + 1 = 10.
    for (const Verb& verb : verbs) name_width = std::max(name_width, verb.name.size());
    // Continuation lines of a summary start with this many spaces, putting them under the
    // summary's first line.
    const std::string indent(2 + name_width + 1, ' ');
    std::string text = "Usage: tickvane-feed <COMMAND> [ARGS]\n\nCommands:\n";
    for (const Verb& verb : verbs) {
        text += "  ";
        text += verb.name;
        // Pads each name to the widest name plus one space; "serve" gets 7 + 1 - 5 = 3 spaces.
        text.append(name_width + 1 - verb.name.size(), ' ');
        for (const char c : verb.summary) {
            text += c;
            // A line feed in a summary starts a new line that is indented to the summary column.
            if (c == '\n') text += indent;
        }
        text += '\n';
    }
    text += "\nOptions:\n  -h, --help     print help\n  -V, --version  print version\n";
    text += "\nRun 'tickvane-feed <COMMAND> --help' for the options of a command.\n";
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2) {
        const std::string_view command = argv[1];
        for (const Verb& verb : verbs) {
            // A matching command gets everything after it, including its own --help.
            if (command == verb.name) return verb.run(argc - 1, argv + 1);
        }
        if (command == "--help" || command == "-h") {
            std::fputs(usage().c_str(), stdout);
            return 0;
        }
        if (command == "--version" || command == "-V") {
            // --version takes no further argument.
            if (argc > 2) return tv::feed_tool::usage_error("", "unexpected argument '" + std::string(argv[2]) + "'");
            // The version is a string_view with no guaranteed terminator, so its length is passed
            // to %.*s.
            std::printf("tickvane-feed %.*s\n", static_cast<int>(tv::tickvane_version.size()),
                        tv::tickvane_version.data());
            return 0;
        }
        return tv::feed_tool::usage_error("", "unknown command '" + std::string(command) + "'");
    }
    return tv::feed_tool::usage_error("", "a COMMAND is required");
}
