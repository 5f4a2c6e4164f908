#pragma once

#include <cstdint>
#include <string>

#include "tui/style.hpp"

// Screen texts of the numbers the table and the summary show. Each is a pure
// function of one number; decimals come from the exact binary value, rounded
// to nearest with ties to even.

// "-" for zero, four decimals below 1, two decimals from 1 up.
std::string fmt_price(double x);
// Signed percent with one decimal: "+0.0%" for either zero.
std::string fmt_pct(double x);
// Share count, abbreviated with "M" above 999999 and "K" above 999.
std::string fmt_count(std::int64_t n);
// Dollar amount with "$", abbreviated with "M" from 1e6 and "K" from 1e3.
std::string fmt_dollars(double x);
// Ratio with one decimal and an "x".
std::string fmt_ratio(double x);
// Green above zero, Red below, White at zero.
Color sign_color(double x);
