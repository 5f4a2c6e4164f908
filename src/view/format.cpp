#include "view/format.hpp"

#include <charconv>
#include <string_view>

namespace {

// `x` with exactly `decimals` digits after the point. std::to_chars works from
// the exact binary value and breaks exact ties to the even digit, which plain
// printf-style rounding by hand would get wrong for values like 2.25.
std::string fixed(std::string_view prefix, double x, int decimals, std::string_view suffix) {
    // 309 integer digits of the largest double, the point, the decimals and a sign.
    char digits[330];
    auto [end, error] = std::to_chars(digits, digits + sizeof digits, x, std::chars_format::fixed, decimals);
    std::string out;
    out.reserve(prefix.size() + static_cast<std::size_t>(end - digits) + suffix.size());
    out.append(prefix);
    if (error == std::errc{}) out.append(digits, end);
    out.append(suffix);
    return out;
}

}  // namespace

std::string fmt_price(double x) {
    if (x == 0) return "-";
    if (x < 1) return fixed("", x, 4, "");
    return fixed("", x, 2, "");
}

std::string fmt_pct(double x) {
    if (x == 0) return "+0.0%";
    // A negative value brings its own "-", even when it rounds to zero.
    if (x > 0) return fixed("+", x, 1, "%");
    return fixed("", x, 1, "%");
}

std::string fmt_count(std::int64_t n) {
    // The unit is chosen on the whole count, so 999999 reads "1000K", not "1.0M".
    if (n > 999999) return fixed("", static_cast<double>(n) / 1000000, 1, "M");
    if (n > 999) return fixed("", static_cast<double>(n) / 1000, 0, "K");
    return std::to_string(n);
}

std::string fmt_dollars(double x) {
    if (x >= 1000000) return fixed("$", x / 1000000, 1, "M");
    if (x >= 1000) return fixed("$", x / 1000, 0, "K");
    return fixed("$", x, 0, "");
}

std::string fmt_ratio(double x) { return fixed("", x, 1, "x"); }

Color sign_color(double x) {
    if (x > 0) return colors::Green;
    if (x < 0) return colors::Red;
    return colors::White;
}
