#include "view/format.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>

#include "view/fixed_decimal.hpp"

namespace tv::view {

namespace {

// Room for any double in fixed form: 309 integer digits, the point, the
// decimals and a sign.
constexpr std::size_t digits_room = 330;

std::string joined(std::string_view prefix, std::string_view body, std::string_view suffix) {
    std::string out;
    out.reserve(prefix.size() + body.size() + suffix.size());
    out.append(prefix);
    out.append(body);
    out.append(suffix);
    return out;
}

// `x` with exactly `decimals` digits after the point, between `prefix` and
// `suffix`, or with fewer decimals while that is wider than `width`; nothing
// when even no decimals fit. The digits (those of std::to_chars) come from the
// exact binary value with exact ties broken to the even digit, which
// printf-style rounding by hand would get wrong for values like 2.25. The
// width is measured on the rounded text, so a value that rounds up to one more
// digit (9999.996 to "10000.00") takes the shorter form.
std::optional<std::string> fixed_fit(std::string_view prefix, double x, int decimals, std::string_view suffix,
                                     std::size_t width) {
    if (!std::isfinite(x)) return std::nullopt;
    char digits[digits_room];
    for (; decimals >= 0; --decimals) {
        auto [end, error] = fixed_decimal(digits, digits + sizeof digits, x, decimals);
        if (error != std::errc{}) return std::nullopt;
        std::string_view body(digits, static_cast<std::size_t>(end - digits));
        if (prefix.size() + body.size() + suffix.size() <= width) return joined(prefix, body, suffix);
    }
    return std::nullopt;
}

// `x` as a mantissa and a power of ten ("1.000e9", "-2.5e12"), with as many
// mantissa digits as fit `width` between `prefix` and `suffix`. The exponent
// carries no "+" and no leading zeros, to leave room for digits. A value that
// cannot be written in `width` at all reads as "#" marks, never as a number.
std::string power_of_ten(std::string_view prefix, double x, std::string_view suffix, std::size_t width) {
    // Infinities and NaN come from no feed, but never read as "inf" or "nan".
    if (!std::isfinite(x)) return std::string(width, '#');
    char digits[64];
    for (int decimals = static_cast<int>(width); decimals >= 0; --decimals) {
        auto [end, error] = std::to_chars(digits, digits + sizeof digits, x, std::chars_format::scientific, decimals);
        if (error != std::errc{}) break;
        std::string body(digits, end);
        std::size_t e = body.find('e');
        if (e != std::string::npos) {
            std::size_t sign = e + 1;
            if (body[sign] == '+') {
                body.erase(sign, 1);
            } else if (body[sign] == '-') {
                ++sign;
            }
            while (sign + 1 < body.size() && body[sign] == '0') body.erase(sign, 1);
        }
        if (prefix.size() + body.size() + suffix.size() <= width) return joined(prefix, body, suffix);
    }
    return std::string(width, '#');
}

std::string fitted(std::string_view prefix, double x, int decimals, std::string_view suffix, std::size_t width) {
    if (auto text = fixed_fit(prefix, x, decimals, suffix, width)) return *std::move(text);
    return power_of_ten(prefix, x, suffix, width);
}

// `x` counted in `unit`s of `scale`; past what fits, the whole of `x` in
// power-of-ten form, since "1.0e5B" would take some reading.
std::string in_units(std::string_view prefix, double x, double scale, int decimals, std::string_view unit,
                     std::size_t width) {
    if (auto text = fixed_fit(prefix, x / scale, decimals, unit, width)) return *std::move(text);
    return power_of_ten(prefix, x, "", width);
}

// The first amount whose millions would read "1000.0": from here on the
// amount is given in billions.
constexpr double billion_step = 999'950'000;

}  // namespace

std::string fmt_price(double x) {
    if (x == 0) return "-";
    return fitted("", x, x < 1 ? 4 : 2, "", price_text_width);
}

std::string fmt_pct(double x) {
    if (x == 0) return "+0.0%";
    // A negative value brings its own "-", even when it rounds to zero.
    return fitted(x > 0 ? "+" : "", x, 1, "%", pct_text_width);
}

std::string fmt_count(std::int64_t n) {
    // The unit is chosen on the whole count, so 999999 reads "1000K", not "1.0M".
    const auto x = static_cast<double>(n);
    if (x >= billion_step) return in_units("", x, 1e9, 1, "B", count_text_width);
    if (n > 999999) return in_units("", x, 1e6, 1, "M", count_text_width);
    if (n > 999) return in_units("", x, 1e3, 0, "K", count_text_width);
    // Negative counts print in full while they fit.
    std::string plain = std::to_string(n);
    if (plain.size() <= count_text_width) return plain;
    return power_of_ten("", x, "", count_text_width);
}

std::string fmt_dollars(double x) {
    if (x >= billion_step) return in_units("$", x, 1e9, 1, "B", dollars_text_width);
    if (x >= 1e6) return in_units("$", x, 1e6, 1, "M", dollars_text_width);
    if (x >= 1e3) return in_units("$", x, 1e3, 0, "K", dollars_text_width);
    return fitted("$", x, 0, "", dollars_text_width);
}

std::string fmt_ratio(double x) { return fitted("", x, 1, "x", ratio_text_width); }

std::string fmt_new_highs(std::uint32_t n) {
    std::string plain = std::to_string(n);
    if (plain.size() <= new_highs_text_width) return plain;
    return fmt_count(n);
}

std::string fmt_age(std::chrono::steady_clock::duration age) {
    using namespace std::chrono;
    const auto seconds = duration_cast<std::chrono::seconds>(std::max(age, steady_clock::duration::zero()));
    if (seconds < minutes(2)) return std::to_string(seconds.count()) + " s";
    if (seconds < hours(2)) return std::to_string(duration_cast<minutes>(seconds).count()) + " min";
    return std::to_string(duration_cast<hours>(seconds).count()) + " h";
}

std::string fmt_quiet(std::chrono::steady_clock::duration quiet) {
    if (quiet < quiet_shown_from) return {};
    return "quiet " + fmt_age(quiet);
}

tui::Color sign_color(double x) {
    if (x > 0) return tui::colors::Green;
    if (x < 0) return tui::colors::Red;
    return tui::colors::White;
}

}  // namespace tv::view
