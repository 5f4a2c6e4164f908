#pragma once

#include <string>
#include <string_view>

namespace tv::view {

// `sym` as the details line writes it, so that two symbols that look alike on
// screen can be told apart there. A symbol of plain printable ASCII without a
// space at either end or a backslash is written as it is. Any other is
// written with escapes as in JSON: each character outside printable ASCII,
// and a space at either end, as "\u" and four hex digits (a pair of them
// beyond U+FFFF), a backslash as "\\", and a byte that is not UTF-8 as "\x"
// and two hex digits: "A\u001bB", "AAPL\u00a0", "\u0410APL".
std::string escaped_symbol(std::string_view sym);

}  // namespace tv::view
