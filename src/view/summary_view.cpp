#include "view/summary_view.hpp"

#include "tui/widgets/block.hpp"
#include "tui/widgets/paragraph.hpp"
#include "view/summary_figures.hpp"
#include "view/summary_lines.hpp"

void render_summary(const App& app, const Rect& area, Buffer& buffer) {
    render_block(buffer, area, " Korvelle Scanner ");
    Rect inside = block_inner(area);
    std::array<Line, 4> lines = summary_lines(summarize(app), app.connected, inside.width);
    render_paragraph(buffer, inside, lines);
}
