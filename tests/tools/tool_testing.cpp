#include "tool_testing.hpp"

#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include <gtest/gtest.h>

#include "feed/decode/decode.hpp"
#include "support/feed_process.hpp"

namespace tv::feed_tool {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tickvane-tool-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::write(std::string_view name, std::string_view content) const {
    const std::string path = file(name);
    std::ofstream(path, std::ios::binary) << content;
    return path;
}

std::vector<std::string> tls_serve_args(const TempDir& dir, const test_support::TlsIdentity& identity) {
    return {"--tls-cert", dir.write("cert.pem", identity.certificate_pem), "--tls-key",
            dir.write("key.pem", identity.private_key_pem)};
}

ToolRun run_tool(const std::vector<std::string>& args, std::chrono::milliseconds limit) {
    test_support::FeedProcess process(args);
    ToolRun run;
    run.status = process.finish(0, limit);
    run.out = process.output();
    run.err = process.error_output();
    return run;
}

std::vector<std::string> lines_of(std::string_view text) {
    std::vector<std::string> lines;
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

std::string rows_message(std::string_view type, const std::vector<std::string>& rows) {
    std::string out = R"({"type":")" + std::string(type) + R"(","symbols":[)";
    for (std::size_t i = 0; i < rows.size(); ++i) out += (i ? "," : "") + rows[i];
    return out + "]}";
}

SymbolPrices snapshot_prices(std::string_view text) {
    SymbolPrices rows;
    feed::DecodeResult decoded = feed::decode_message(text);
    const auto* message = std::get_if<feed::WsMessage>(&decoded);
    const auto* snapshot = message ? std::get_if<feed::Snapshot>(message) : nullptr;
    if (snapshot == nullptr) {
        ADD_FAILURE() << "not a snapshot: " << text;
        return rows;
    }
    for (const model::SymbolRow& r : snapshot->symbols) rows.emplace_back(r.sym, r.last);
    return rows;
}

}  // namespace tv::feed_tool
