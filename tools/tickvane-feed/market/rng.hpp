#pragma once

#include <cstdint>

namespace tv::feed_tool {

// A small seeded generator (xoshiro256**) of our own, so a seed gives the same
// market with every compiler and standard library: the distributions of
// <random> are not specified bit for bit.
struct Rng {
    std::uint64_t state[4];
};

Rng make_rng(std::uint64_t seed);

std::uint64_t next_u64(Rng& rng);

// Uniform in [0, 1).
double next_unit(Rng& rng);

// Uniform in 0 .. bound - 1; bound must be positive.
std::uint32_t next_below(Rng& rng, std::uint32_t bound);

// Standard normal.
double next_normal(Rng& rng);

// True with probability `p`.
bool next_chance(Rng& rng, double p);

}  // namespace tv::feed_tool
