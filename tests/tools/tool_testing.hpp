#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/tls_test_certs.hpp"

using namespace std::chrono_literals;

namespace tv::feed_tool {

// A fresh folder under the temporary directory, removed with its contents.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // The path of `name` inside the folder.
    std::string file(std::string_view name) const { return (path_ / name).string(); }
    // Writes `content` to `name`; returns its path.
    std::string write(std::string_view name, std::string_view content) const;

private:
    std::filesystem::path path_;
};

// The serve options for wss with `identity`, its files written into `dir`.
std::vector<std::string> tls_serve_args(const TempDir& dir, const test_support::TlsIdentity& identity);

// One whole run of `tickvane-feed ARGS`.
struct ToolRun {
    int status = -1;
    std::string out;
    std::string err;
};
ToolRun run_tool(const std::vector<std::string>& args, std::chrono::milliseconds limit = 30s);

std::vector<std::string> lines_of(std::string_view text);
std::string read_file(const std::string& path);

// A feed message of `type` ("snapshot" or "update") holding `rows`, each the
// JSON text of one row.
std::string rows_message(std::string_view type, const std::vector<std::string>& rows);

// The symbol and price of each row of a snapshot message, in order; a test
// failure, and no rows, when `text` is no snapshot.
using SymbolPrices = std::vector<std::pair<std::string, double>>;
SymbolPrices snapshot_prices(std::string_view text);

// "ws://127.0.0.1:PORT/ws", or with another scheme or path.
std::string local_url(std::uint16_t port, std::string_view scheme = "ws", std::string_view path = "/ws");

}  // namespace tv::feed_tool
