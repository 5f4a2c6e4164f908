/*
 * Hashes a text by folding its bytes one at a time into a word that starts from a per-process
 * random seed and the text's length, then mixing that word so that each input bit affects the
 * whole result.
 */
#include "model/seeded_hash.hpp"

#include <cstdint>
#include <random>

namespace tv::model {

namespace {

std::uint64_t process_seed() {
    // Drawn on the first hash only; the static's initialisation runs once, even with several
    // threads.
    static const std::uint64_t seed = [] {
        std::random_device device;
        return (std::uint64_t{device()} << 32) ^ device();
    }();
    return seed;
}

// splitmix64 finaliser: spreads every input bit over the whole word.
std::uint64_t mix(std::uint64_t x) {
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9ULL;
    x ^= x >> 27;
    x *= 0x94d049bb133111ebULL;
    x ^= x >> 31;
    return x;
}

}  // namespace

std::size_t SeededHash::operator()(std::string_view text) const noexcept {
    std::uint64_t h = process_seed() ^ text.size();
    for (unsigned char byte : text) {
        h = (h ^ byte) * 0x100000001b3ULL;
    }
    return static_cast<std::size_t>(mix(h));
}

}  // namespace tv::model
