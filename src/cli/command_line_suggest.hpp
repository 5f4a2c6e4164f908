#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace tv::cli {

// Jaro similarity of two texts compared code point by code point: 1 for equal
// texts, 0 when nothing matches.
double jaro_similarity(std::u32string_view a, std::u32string_view b);

// The candidate most like `given` (raw bytes, read as UTF-8), provided it is
// alike enough to be what the user meant. On a tie the later candidate wins.
std::optional<std::string_view> most_similar(std::string_view given, std::span<const std::string_view> candidates);

}  // namespace tv::cli
