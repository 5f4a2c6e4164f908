#include <cstdio>
#include <cstring>
#include <string>

#include "check.hpp"
#include "command_line.hpp"
#include "probe.hpp"
#include "receive.hpp"
#include "record.hpp"
#include "serve.hpp"
#include "tickvane_version.hpp"

namespace {

const char* const usage =
    "Usage: tickvane-feed <COMMAND> [ARGS]\n"
    "\n"
    "Commands:\n"
    "  serve   run a demo scanner server that pushes a simulated market,\n"
    "          or play back a recording\n"
    "  check   decode feed messages and explain every rejection\n"
    "  probe   connect as tickvane does and say why a server does not connect\n"
    "  record  write a server's messages with their arrival times to a file\n"
    "  receive read a ws:// or wss:// feed, discard it and count what arrived\n"
    "\n"
    "Options:\n"
    "  -h, --help     print help\n"
    "  -V, --version  print version\n"
    "\n"
    "Run 'tickvane-feed <COMMAND> --help' for the options of a command.\n";

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "serve") == 0) return tv::feed_tool::run_serve(argc - 1, argv + 1);
    if (argc >= 2 && std::strcmp(argv[1], "check") == 0) return tv::feed_tool::run_check(argc - 1, argv + 1);
    if (argc >= 2 && std::strcmp(argv[1], "receive") == 0) return tv::feed_tool::run_receive(argc - 1, argv + 1);
    if (argc >= 2 && std::strcmp(argv[1], "probe") == 0) return tv::feed_tool::run_probe(argc - 1, argv + 1);
    if (argc >= 2 && std::strcmp(argv[1], "record") == 0) return tv::feed_tool::run_record(argc - 1, argv + 1);
    if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(usage, stdout);
        return 0;
    }
    if (argc >= 2 && (std::strcmp(argv[1], "--version") == 0 || std::strcmp(argv[1], "-V") == 0)) {
        std::printf("tickvane-feed %.*s\n", static_cast<int>(tv::tickvane_version.size()), tv::tickvane_version.data());
        return 0;
    }
    if (argc < 2) return tv::feed_tool::usage_error("", "a COMMAND is required");
    return tv::feed_tool::usage_error("", std::string("unknown command '") + argv[1] + "'");
}
