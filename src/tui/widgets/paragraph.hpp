#pragma once

#include <span>
#include <string>
#include <vector>

#include "tui/output/buffer.hpp"
#include "tui/output/style.hpp"
#include "tui/rect.hpp"

namespace tv::tui {

// A piece of text in one style.
struct Span {
    std::string text;
    Style style;
};

using Line = std::vector<Span>;

// Draws line k on row k of `area`, each from its left column; whatever does not
// fit is cut at the right edge, and lines below the area are not drawn.
void render_paragraph(Buffer& buffer, const Rect& area, std::span<const Line> lines);

// Draws one line on the first row of `area`, cut at the right edge.
void render_line(Buffer& buffer, const Rect& area, const Line& line);

}  // namespace tv::tui
