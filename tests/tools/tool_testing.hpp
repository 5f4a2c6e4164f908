#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "feed_text/feed_text.hpp"
#include "support/program_run.hpp"
#include "support/temp_dir.hpp"
#include "support/tls_test_certs.hpp"

namespace tv::feed_tool {

using test_support::feed_message;
using test_support::feed_row;
using test_support::TempDir;

// The serve options for wss with `identity`, its files written into `dir`.
std::vector<std::string> tls_serve_args(const TempDir& dir, const test_support::TlsIdentity& identity);

// One whole run of `tickvane-feed ARGS`: its standard input, folder and time
// limit as `given`.
using ToolRun = test_support::ProgramRun;
ToolRun run_tool(const std::vector<std::string>& args, const test_support::ProgramInput& given = {});

// A recording of `messages`, each at its time in microseconds: one line each.
std::string recording_text(const std::vector<std::pair<std::int64_t, std::string>>& messages);

std::vector<std::string> lines_of(std::string_view text);
std::string read_file(const std::string& path);

// The symbol and price of each row of a snapshot message, in order; a test
// failure, and no rows, when `text` is no snapshot.
using SymbolPrices = std::vector<std::pair<std::string, double>>;
SymbolPrices snapshot_prices(std::string_view text);

// "ws://127.0.0.1:PORT/ws", or with another scheme or path.
std::string local_url(std::uint16_t port, std::string_view scheme = "ws", std::string_view path = "/ws");

}  // namespace tv::feed_tool
