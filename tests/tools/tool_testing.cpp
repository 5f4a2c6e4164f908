/*
 * Helpers shared by the tool tests. They write a TLS identity into files and turn those paths into
 * serve options, run the tickvane-feed binary with its program name put first, build recording
 * text, split text into lines, read a file whole, form loopback URLs, and pull each symbol's price
 * out of a snapshot. The functions share no state, so any of them can be called alone and in any
 * order.
 */
#include "tool_testing.hpp"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include <gtest/gtest.h>

#include "feed/decode/decode.hpp"
#include "recording/recording.hpp"

namespace tv::feed_tool {

// Each `dir.write` result goes straight into the list as the path after its option, so the
// certificate and key files must exist before serve reads them.
std::vector<std::string> tls_serve_args(const TempDir& dir, const test_support::TlsIdentity& identity) {
    return {"--tls-cert", dir.write("cert.pem", identity.certificate_pem), "--tls-key",
            dir.write("key.pem", identity.private_key_pem)};
}

ToolRun run_tool(const std::vector<std::string>& args, const test_support::ProgramInput& given) {
    // The first argument is the program name, as a shell would pass it, so error messages start
    // with "tickvane-feed"; TICKVANE_FEED_BINARY is the file actually run.
    std::vector<std::string> argv{"tickvane-feed"};
    argv.insert(argv.end(), args.begin(), args.end());
    return test_support::run_program(TICKVANE_FEED_BINARY, argv, given);
}

std::string recording_text(const std::vector<std::pair<std::int64_t, std::string>>& messages) {
    std::string out;
    // Every line ends in a newline, the last one included: two messages give two lines.
    for (const auto& [at_us, text] : messages) out += recording_line(at_us, text) + "\n";
    return out;
}

std::vector<std::string> lines_of(std::string_view text) {
    std::vector<std::string> lines;
    // A trailing newline adds no empty line: "a\nb\n" and "a\nb" both give {"a", "b"}, and ""
    // gives no lines.
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        lines.emplace_back(text.substr(0, end));
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

std::string local_url(std::uint16_t port, std::string_view scheme, std::string_view path) {
    return std::string(scheme) + "://127.0.0.1:" + std::to_string(port) + std::string(path);
}

SymbolPrices snapshot_prices(std::string_view text) {
    SymbolPrices rows;
    feed::DecodeResult decoded = feed::decode_message(text);
    const auto* message = std::get_if<feed::WsMessage>(&decoded);
    // A rejected text and a message of another kind both leave `snapshot` null and end in the one
    // failure below.
    const auto* snapshot = message ? std::get_if<feed::Snapshot>(message) : nullptr;
    if (snapshot == nullptr) {
        ADD_FAILURE() << "not a snapshot: " << text;
        return rows;
    }
    for (const model::SymbolRow& r : snapshot->symbols) rows.emplace_back(r.sym, r.last);
    return rows;
}

}  // namespace tv::feed_tool
