#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tv::feed {

// Conversions from the text of a JSON number (as the parser validated it).
// Floating values are re-read from their text because the parser's own
// conversion is not correctly rounded.

// Whether the parser's own conversion of this floating number is already the
// nearest double: true for a number of at most 15 digits without an exponent,
// which the parser converts with one exact division by a power of ten. (Cheaper
// than reading the text again; the decoder's tests compare with the C library.)
bool parser_value_is_exact(std::string_view text);

// The nearest double to the number, or empty when its magnitude is beyond the
// double range (1e400). A non-zero number too small to represent becomes a
// zero of its sign (1e-400 -> 0, -1e-400 -> -0).
std::optional<double> double_from_text(std::string_view text);

// Why a number cannot fill an integer member whose range is `range` (in words,
// for the rejection reason): a fraction, an exponent, -0, or out of range.
std::string non_integer_reason(std::string_view text, std::string_view range);

}  // namespace tv::feed
