#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tv::feed_tool {

// Bytes a peer sent, made safe to print on one line: printable ASCII as it is,
// \" \\ \n \r \t, and every other byte as \xHH, in double quotes. Cut to at
// most `limit` characters of the printed form, quotes included; a cut is
// marked "..." outside the quotes.
std::string shown_bytes(std::string_view bytes, std::size_t limit = 80);

// The first line of `text`, without its line end.
std::string_view first_line(std::string_view text);

}  // namespace tv::feed_tool
