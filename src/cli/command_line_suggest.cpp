/*
 * Suggests a known option for a misspelled one by Jaro similarity. most_similar decodes the given
 * text and each candidate to code points, scores every pair with jaro_similarity, and keeps the
 * best score that reaches 0.7. Because the comparison is >=, a later candidate with an equal score
 * replaces an earlier one.
 */
#include "cli/command_line_suggest.hpp"

#include <algorithm>
#include <vector>

#include "cli/command_line_text.hpp"

namespace tv::cli {

namespace {

// Low enough that "bar" still suggests "baz".
constexpr double suggestion_threshold = 0.7;

}  // namespace

double jaro_similarity(std::u32string_view a, std::u32string_view b) {
    if (a.empty() && b.empty()) return 1.0;
    if (a.empty() || b.empty()) return 0.0;

    const std::size_t longer = std::max(a.size(), b.size());
    // Characters match only within this distance of the same position. For a longer text of 6 the
    // window is 3-1=2. For lengths 1 to 3 it is 0, so only characters at the same position match.
    const std::size_t window = longer / 2 > 0 ? longer / 2 - 1 : 0;
    std::vector<bool> a_matched(a.size(), false);
    std::vector<bool> b_matched(b.size(), false);

    std::size_t matches = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const std::size_t from = i > window ? i - window : 0;
        const std::size_t to = std::min(b.size(), i + window + 1);
        for (std::size_t j = from; j < to; ++j) {
            // Each character of b is used at most once, and the first free equal one inside the
            // window is taken.
            if (!b_matched[j] && a[i] == b[j]) {
                a_matched[i] = b_matched[j] = true;
                ++matches;
                break;
            }
        }
    }
    if (matches == 0) return 0.0;

    // Matched characters taken in order from each side; every pair that differs
    // is half a transposition.
    std::size_t half_transpositions = 0;
    std::size_t j = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (!a_matched[i]) continue;
        while (!b_matched[j]) ++j;
        if (a[i] != b[j]) ++half_transpositions;
        ++j;
    }
    // Whole transpositions only: half of one counts for nothing.
    const std::size_t transpositions = half_transpositions / 2;
    const auto m = static_cast<double>(matches);
    const auto t = static_cast<double>(transpositions);
    // "bar" against "baz": the window is 0, so b and a match and r does not. With m=2 and t=0 the
    // score is (2/3+2/3+1)/3 ≈ 0.78, which is above the threshold.
    return (m / static_cast<double>(a.size()) + m / static_cast<double>(b.size()) + (m - t) / m) / 3.0;
}

std::optional<std::string_view> most_similar(std::string_view given, std::span<const std::string_view> candidates) {
    const std::u32string given_points = base::utf8_code_points_lossy(given);
    std::optional<std::string_view> best;
    double best_score = 0.0;
    for (std::string_view candidate : candidates) {
        const double score = jaro_similarity(given_points, base::utf8_code_points_lossy(candidate));
        if (score >= suggestion_threshold && (!best || score >= best_score)) {
            best = candidate;
            best_score = score;
        }
    }
    return best;
}

}  // namespace tv::cli
