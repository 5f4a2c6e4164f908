#pragma once

#include <charconv>

namespace tv::view {

// `x` in fixed form with exactly `decimals` digits after the point, the same
// text as std::to_chars(first, last, x, std::chars_format::fixed, decimals):
// the exact binary value rounded half to even. A screen's figures are below
// 10^15 with at most four decimals, and there the digits come from one
// integer product and shift; the general conversion takes every other value.
std::to_chars_result fixed_decimal(char* first, char* last, double x, int decimals);

}  // namespace tv::view
