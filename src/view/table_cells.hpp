#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tv::view {

// Cell texts of the symbol table: one space, then the text padded with spaces
// to at least `width` display columns. Longer texts are kept whole; the table
// cuts them at the column's edge when drawing.
std::string pad_after(std::string_view text, std::size_t width);
std::string pad_before(std::string_view text, std::size_t width);

}  // namespace tv::view
