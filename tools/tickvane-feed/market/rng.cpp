/*
 * A seeded generator: make_rng spreads one 64-bit seed over four state words, and next_u64
 * advances the state and returns 64 bits. The uniform, bounded, normal and chance draws are all
 * built on next_u64, so each call moves the same stream on and the order of calls fixes every
 * value.
 */
#include "market/rng.hpp"

#include <cmath>
#include <numbers>

namespace tv::feed_tool {

namespace {

std::uint64_t splitmix64(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

}  // namespace

Rng make_rng(std::uint64_t seed) {
    Rng rng;
    // seed is advanced by each call, so the four words come out different.
    for (auto& word : rng.state) word = splitmix64(seed);
    return rng;
}

std::uint64_t next_u64(Rng& rng) {
    auto& s = rng.state;
    const std::uint64_t result = rotl(s[1] * 5, 7) * 9;
    const std::uint64_t t = s[1] << 17;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = rotl(s[3], 45);
    return result;
}

// The top 53 bits scaled by 2^-53 fill a double's mantissa exactly, giving a value in [0, 1).
double next_unit(Rng& rng) { return static_cast<double>(next_u64(rng) >> 11) * 0x1.0p-53; }

std::uint32_t next_below(Rng& rng, std::uint32_t bound) {
    // Scales the high 32 bits by bound and keeps the high half of the product, giving 0..bound - 1
    // without a division; for bound 26, any draw whose high bits are below 2^32 / 26 gives 0.
    return static_cast<std::uint32_t>((next_u64(rng) >> 32) * bound >> 32);
}

double next_normal(Rng& rng) {
    // Box-Muller; 1 - u keeps the logarithm's argument in (0, 1].
    const double radius = std::sqrt(-2.0 * std::log(1.0 - next_unit(rng)));
    // Each normal uses two unit draws, and only the cosine half of the pair is returned.
    return radius * std::cos(2.0 * std::numbers::pi * next_unit(rng));
}

bool next_chance(Rng& rng, double p) { return next_unit(rng) < p; }

}  // namespace tv::feed_tool
