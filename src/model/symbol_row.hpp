#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tv::model {

// The latest market data of one ticker symbol, as last received from the feed.
// Members follow the feed's key order; optional members may be absent, which is
// distinct from zero.
struct SymbolRow {
    std::string sym;
    std::optional<std::string> name;
    double last = 0;
    std::optional<double> chg;
    std::int64_t vol = 0;
    std::optional<double> rvol;
    std::optional<std::int64_t> float_;  // feed key "float"; the word is reserved in C++
    std::optional<double> gap;
    double hod = 0;
    std::uint32_t hodc = 0;
    double dvol = 0;
    std::optional<double> mcap;
    std::optional<std::string> sector;
    std::int64_t tc = 0;
    std::int64_t vpm = 0;

    bool operator==(const SymbolRow&) const = default;
};

}  // namespace tv::model
