// Decoding feed messages against simdjson's DOM parse of the same bytes, which
// builds nothing of ours and serves as the speed reference.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "feed/decode/decode.hpp"
#include "feed/decode/streamed_reader.hpp"
#include "feed_text.hpp"

#include <simdjson.h>

namespace {

std::size_t row_count(const tv::feed::DecodeResult& result) {
    const auto& message = std::get<tv::feed::WsMessage>(result);
    if (const auto* snapshot = std::get_if<tv::feed::Snapshot>(&message)) return snapshot->symbols.size();
    return std::get<tv::feed::Update>(message).symbols.size();
}

void report(benchmark::State& state, std::size_t bytes, int rows) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    state.counters["rows/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * rows, benchmark::Counter::kIsRate);
    state.counters["bytes"] = static_cast<double>(bytes);
}

void decode(benchmark::State& state, const char* type, int rows) {
    const std::string text = tv::test_support::market_message(type, rows, 0, 42);
    if (row_count(tv::feed::decode_message(text)) != static_cast<std::size_t>(rows))
        state.SkipWithError("wrong row count");
    for (auto _ : state) {
        tv::feed::DecodeResult result = tv::feed::decode_message(text);
        benchmark::DoNotOptimize(result);
    }
    report(state, text.size(), rows);
}

// Updates as the client reads them: each into the rows of the update before,
// which hold the storage of the rows they replaced (here, their own), as
// simdjson's parser reuses its buffers from one parse to the next.
void decode_update_reusing_rows(benchmark::State& state, int rows) {
    const std::string text = tv::test_support::market_message("update", rows, 0, 42);
    std::vector<tv::model::SymbolRow> reused;
    for (auto _ : state) {
        tv::feed::DecodeResult result = tv::feed::decode_message(text, std::move(reused));
        benchmark::DoNotOptimize(result);
        auto* message = std::get_if<tv::feed::WsMessage>(&result);
        auto* update = message != nullptr ? std::get_if<tv::feed::Update>(message) : nullptr;
        if (update == nullptr || update->symbols.size() != static_cast<std::size_t>(rows)) {
            state.SkipWithError("wrong decode");
            break;
        }
        reused = std::move(update->symbols);
    }
    report(state, text.size(), rows);
}

// A snapshot as the client reads one past a megabyte: handed over in the
// WebSocket read's 64 KiB pieces as they arrive, its rows staged.
void decode_streamed(benchmark::State& state, int rows) {
    const std::string text = tv::test_support::market_message("snapshot", rows, 0, 42);
    constexpr std::size_t piece = 64 * 1024;
    for (auto _ : state) {
        tv::feed::StreamedReader stream;
        for (std::size_t at = 0; at < text.size(); at += piece) stream.append(std::string_view(text).substr(at, piece));
        tv::feed::StreamedMessage result = stream.finish();
        const auto* staged = std::get_if<tv::feed::StagedSnapshot>(&result);
        if (staged == nullptr || staged->rows.size() != static_cast<std::size_t>(rows)) {
            state.SkipWithError("wrong decode");
            break;
        }
        benchmark::DoNotOptimize(result);
    }
    report(state, text.size(), rows);
}

void BM_decode_snapshot_5000(benchmark::State& state) { decode(state, "snapshot", 5000); }
void BM_decode_snapshot_5000_streamed(benchmark::State& state) { decode_streamed(state, 5000); }
void BM_decode_update_200(benchmark::State& state) { decode_update_reusing_rows(state, 200); }
void BM_decode_update_200_into_new_rows(benchmark::State& state) { decode(state, "update", 200); }
BENCHMARK(BM_decode_snapshot_5000);
BENCHMARK(BM_decode_snapshot_5000_streamed);
BENCHMARK(BM_decode_update_200);
BENCHMARK(BM_decode_update_200_into_new_rows);

void simdjson_dom(benchmark::State& state, const char* type, int rows) {
    const std::string text = tv::test_support::market_message(type, rows, 0, 42);
    const simdjson::padded_string padded(text);
    simdjson::dom::parser parser;
    for (auto _ : state) {
        auto document = parser.parse(padded);
        if (document.error()) state.SkipWithError("simdjson rejected the message");
        benchmark::DoNotOptimize(document);
    }
    report(state, text.size(), rows);
}

void BM_reference_simdjson_dom_snapshot_5000(benchmark::State& state) { simdjson_dom(state, "snapshot", 5000); }
void BM_reference_simdjson_dom_update_200(benchmark::State& state) { simdjson_dom(state, "update", 200); }
BENCHMARK(BM_reference_simdjson_dom_snapshot_5000);
BENCHMARK(BM_reference_simdjson_dom_update_200);

}  // namespace
