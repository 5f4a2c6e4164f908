/*
 * Draws the summary region: a titled box whose inside holds the four summary lines. The lines are
 * built from figures over the app's rows and from the feed's status as of `now`.
 */
#include "view/summary_view.hpp"

#include "tui/widgets/block.hpp"
#include "tui/widgets/paragraph.hpp"
#include "view/format.hpp"
#include "view/summary_figures.hpp"
#include "view/summary_lines.hpp"

namespace tv::view {

void render_summary(const model::App& app, const tui::Rect& area, tui::Buffer& buffer, model::TimePoint now) {
    // The figures are computed afresh here; the other overload takes figures already computed.
    render_summary(app, area, buffer, now, summarize(app));
}

void render_summary(const model::App& app, const tui::Rect& area, tui::Buffer& buffer, model::TimePoint now,
                    const SummaryFigures& figures) {
    tui::render_block(buffer, area, " Korvelle Scanner ");
    tui::Rect inside = tui::block_inner(area);
    // The lines are fitted to the box's inner width.
    std::array<tui::Line, 4> lines = summary_lines(figures, status_lead(app.feed, now), inside.width);
    tui::render_paragraph(buffer, inside, lines);
}

}  // namespace tv::view
