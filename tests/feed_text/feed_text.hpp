#pragma once

// Feed message texts built alike for the tests and the benchmarks: the
// message around its rows, a plain row, and a market of demo-like rows.

#include <cstdio>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace tv::test_support {

// {"type":TYPE,"symbols":[ROWS]}, each of `rows` the JSON text of one row.
inline std::string feed_message(std::string_view type, const std::vector<std::string>& rows) {
    std::string text = R"({"type":")" + std::string(type) + R"(","symbols":[)";
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i > 0) text += ',';
        text += rows[i];
    }
    return text + "]}";
}

// A row with the eight required keys; `last` tells rows of one symbol apart.
inline std::string feed_row(std::string_view sym, double last) {
    return R"({"sym":")" + std::string(sym) + R"(","last":)" + std::to_string(last) +
           R"(,"vol":1000,"hod":10,"hodc":1,"dvol":5000,"tc":10,"vpm":20})";
}

// A message of `count` rows shaped like the demo server's, for the symbols
// S000000 onwards from `first`: every member present, values drawn from a
// generator seeded with `seed`, so the same arguments give the same text.
inline std::string market_message(std::string_view type, int count, int first, unsigned seed) {
    static const char* const sectors[] = {"Technology", "Healthcare", "Financial Services", "Energy", "Utilities"};
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> price(1, 900);
    std::uniform_real_distribution<double> percent(-25, 25);
    std::uniform_int_distribution<long long> volume(1000, 90'000'000);
    std::vector<std::string> rows;
    rows.reserve(static_cast<std::size_t>(count));
    char row[640];
    for (int i = 0; i < count; ++i) {
        const int n = first + i;
        const double last = price(random);
        const long long vol = volume(random);
        std::snprintf(row, sizeof row,
                      "{\"sym\":\"S%06d\",\"name\":\"Company %d Holdings Inc.\",\"last\":%.2f,\"chg\":%.4f,"
                      "\"vol\":%lld,\"rvol\":%.3f,\"float\":%lld,\"gap\":%.4f,\"hod\":%.2f,\"hodc\":%d,"
                      "\"dvol\":%.2f,\"mcap\":%.1f,\"sector\":\"%s\",\"tc\":%lld,\"vpm\":%lld}",
                      n, n, last, percent(random), vol, percent(random) / 5 + 5, volume(random) * 37,
                      percent(random) / 3, last * 1.03, static_cast<int>(random() % 40),
                      last * static_cast<double>(vol), last * static_cast<double>(volume(random)) * 11,
                      sectors[random() % 5], vol / 97, vol / 390);
        rows.emplace_back(row);
    }
    return feed_message(type, rows);
}

}  // namespace tv::test_support
