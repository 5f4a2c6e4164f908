#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_set>

#include "market/rng.hpp"

namespace tv::feed_tool {

inline constexpr std::array<std::string_view, 11> sector_names = {
    "Technology",
    "Healthcare",
    "Financial Services",
    "Consumer Cyclical",
    "Communication Services",
    "Industrials",
    "Consumer Defensive",
    "Energy",
    "Basic Materials",
    "Real Estate",
    "Utilities",
};

// A sector index, weighted roughly like the listings of a broad market.
std::size_t pick_sector(Rng& rng);

// A made-up company: `brand` is the coined first word the ticker comes from.
struct Company {
    std::string brand;
    std::string name;
};

Company make_company(Rng& rng, std::size_t sector);

// An uppercase ticker of 1 to 5 letters that is not in `taken` yet, and adds it.
// Tries abbreviations of the brand first, as listings usually do.
std::string make_ticker(Rng& rng, const Company& company, std::unordered_set<std::string>& taken);

}  // namespace tv::feed_tool
