#include "shell/frame.hpp"

#include <mutex>
#include <utility>

#include "model/get_rows.hpp"
#include "shell/frame_layout.hpp"
#include "tui/output/diff_writer.hpp"
#include "view/status_lead.hpp"
#include "view/summary_figures.hpp"
#include "view/summary_view.hpp"
#include "view/table_view.hpp"

namespace tv::shell {

void compose_frame(Screen& screen, tui::TerminalSize size, model::SharedApp& shared, bool no_color, std::string& out,
                   std::chrono::steady_clock::time_point now) {
    tui::Rect area{0, 0, size.columns, size.rows};
    if (size != screen.size) {
        // A blank previous buffer makes the diff repaint every non-blank cell
        // on the cleared screen.
        screen.previous.resize(area);
        screen.next.resize(area);
        out += "\x1b[2J";
        screen.size = size;
        screen.shown.reset();
    }
    FrameRegions regions = frame_regions(area);
    bool unchanged = false;
    {
        std::lock_guard lock(shared.mutex);
        FrameInputs inputs = frame_inputs(shared.app, no_color);
        inputs.status = view::status_lead(shared.app.feed, now).text;
        unchanged = screen.shown == inputs;
        if (!unchanged) {
            // One pass over the rows gives the summary's figures and ranks the
            // table's list; both are ready before either view draws.
            model::RankScan ranked(shared.app, view::table_rank_limit(shared.app, regions.table));
            const view::SummaryFigures figures = view::summarize_and_rank(shared.app, ranked);
            const view::TablePage page = view::table_page(shared.app, regions.table, ranked);
            view::render_summary(shared.app, regions.summary, screen.next, now, figures);
            screen.clicks.targets.clear();
            view::render_table(shared.app, regions.table, screen.next, page, screen.clicks);
            screen.shown = std::move(inputs);
        }
    }
    // No region places the cursor, so it stays hidden on every frame.
    if (unchanged) {
        tui::write_no_change(out);
        out += "\x1b[?25l";
        return;
    }
    tui::write_diff(screen.previous, screen.next, no_color, out);
    out += "\x1b[?25l";
    std::swap(screen.previous, screen.next);
    screen.next.reset();
}

base::Result<void> draw_frame(Terminal& terminal, model::SharedApp& shared, const base::Result<tui::TerminalSize>& size,
                              std::chrono::steady_clock::time_point now) {
    if (!size) return size.error();
    std::string& out = terminal.output();
    out.clear();
    compose_frame(terminal.screen(), size.value(), shared, tui::no_color_requested(), out, now);
    // Marked before writing: a write that fails half way may already have
    // hidden it, and showing a visible cursor again does no harm.
    terminal.mark_cursor_hidden();
    if (base::Result<void> wrote = tui::write_stdout(out); !wrote) return wrote;
    return tui::flush_stdout();
}

}  // namespace tv::shell
