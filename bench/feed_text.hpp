#pragma once

// Feed message texts shaped like the demo server's, for benchmarks that need
// the real decoder's output: a fixed seed, every member present in most rows.

#include <cstdio>
#include <random>
#include <string>
#include <variant>
#include <vector>

#include "feed/decode/decode.hpp"

// `count` rows for the symbols S000000 onwards, starting at `first`.
inline std::string feed_text(const char* type, int count, int first, unsigned seed) {
    static const char* const sectors[] = {"Technology", "Healthcare", "Financial Services", "Energy", "Utilities"};
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> price(1, 900);
    std::uniform_real_distribution<double> percent(-25, 25);
    std::uniform_int_distribution<long long> volume(1000, 90'000'000);
    std::string text = std::string("{\"type\":\"") + type + "\",\"symbols\":[";
    char row[640];
    for (int i = 0; i < count; ++i) {
        const int n = first + i;
        const double last = price(random);
        const long long vol = volume(random);
        std::snprintf(row, sizeof row,
                      "%s{\"sym\":\"S%06d\",\"name\":\"Company %d Holdings Inc.\",\"last\":%.2f,\"chg\":%.4f,"
                      "\"vol\":%lld,\"rvol\":%.3f,\"float\":%lld,\"gap\":%.4f,\"hod\":%.2f,\"hodc\":%d,"
                      "\"dvol\":%.2f,\"mcap\":%.1f,\"sector\":\"%s\",\"tc\":%lld,\"vpm\":%lld}",
                      i ? "," : "", n, n, last, percent(random), vol, percent(random) / 5 + 5, volume(random) * 37,
                      percent(random) / 3, last * 1.03, static_cast<int>(random() % 40),
                      last * static_cast<double>(vol), last * static_cast<double>(volume(random)) * 11,
                      sectors[random() % 5], vol / 97, vol / 390);
        text += row;
    }
    return text + "]}";
}

// The rows the decoder makes of such a text; empty if it was rejected.
inline std::vector<tv::model::SymbolRow> decoded_rows(const std::string& text) {
    tv::feed::DecodeResult result = tv::feed::decode_message(text);
    auto* message = std::get_if<tv::feed::WsMessage>(&result);
    if (message == nullptr) return {};
    if (auto* snapshot = std::get_if<tv::feed::Snapshot>(message)) return std::move(snapshot->symbols);
    if (auto* update = std::get_if<tv::feed::Update>(message)) return std::move(update->symbols);
    return {};
}
