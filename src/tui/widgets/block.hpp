#pragma once

#include <string_view>

#include "tui/output/buffer.hpp"
#include "tui/output/style.hpp"
#include "tui/rect.hpp"

namespace tv::tui {

// A single-line box on the outer cells of `area` ("┌" "┐" "└" "┘" "│" "─"), with
// an optional title on the top border from the column right of the top-left
// corner, cut at the top-right corner. The inside is left as it is.
void render_block(Buffer& buffer, const Rect& area, std::string_view title = {}, const Style& border_style = {},
                  const Style& title_style = {});

// The inside of a box drawn on `area`: one cell less on every side.
inline Rect block_inner(const Rect& area) { return area.inner(1); }

}  // namespace tv::tui
