#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

#include "model/feed_status.hpp"
#include "tui/output/style.hpp"

namespace tv::view {

// Screen texts of the numbers the table and the summary show. Each is a pure
// function of one number; decimals come from the exact binary value, rounded
// to nearest with ties to even.
//
// Every text fits the narrowest table column that shows it (the widths
// below), so it is never cut on screen. A form that would be wider gives up
// decimals one at a time; a value too large even for no decimals is written
// in power-of-ten form with as many digits as fit ("1.000e9"), and one that
// cannot be written in the width at all, or is no finite number, reads as "#"
// marks.

inline constexpr std::size_t price_text_width = 7;
inline constexpr std::size_t pct_text_width = 7;
inline constexpr std::size_t count_text_width = 6;
inline constexpr std::size_t dollars_text_width = 7;
inline constexpr std::size_t ratio_text_width = 6;
inline constexpr std::size_t new_highs_text_width = 6;

// "-" for zero, four decimals below 1, two decimals from 1 up.
std::string fmt_price(double x);
// Signed percent with one decimal: "+0.0%" for either zero.
std::string fmt_pct(double x);
// Share count, abbreviated with "B" from 999950000, "M" above 999999 and "K"
// above 999.
std::string fmt_count(std::int64_t n);
// Dollar amount with "$", abbreviated with "B" from 999950000, "M" from 1e6
// and "K" from 1e3.
std::string fmt_dollars(double x);
// Ratio with one decimal and an "x".
std::string fmt_ratio(double x);
// Number of new highs of the day: plain decimal, in the count form once that
// no longer fits.
std::string fmt_new_highs(std::uint32_t n);
// A time span: "47 s", from two minutes "3 min", from two hours "2 h", each
// counted down to the whole unit; a negative span reads "0 s".
std::string fmt_age(std::chrono::steady_clock::duration age);
// How long an open connection has brought no rows: nothing under 30 seconds,
// then "quiet 47 s", "quiet 3 min", "quiet 2 h".
inline constexpr std::chrono::seconds quiet_shown_from = model::quiet_after;
std::string fmt_quiet(std::chrono::steady_clock::duration quiet);
// Green above zero, Red below, White at zero.
tui::Color sign_color(double x);

}  // namespace tv::view
