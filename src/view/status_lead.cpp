#include "view/status_lead.hpp"

#include "view/format.hpp"

namespace tv::view {

StatusLead status_lead(const model::App& app, const FeedTimes& times) {
    if (!app.connected) {
        std::string text = " Disconnected " + fmt_age(times.down);
        if (!app.feed.failure.empty()) text += " · " + app.feed.failure;
        if (app.feed.attempting() && app.feed.ended > 0) {
            text += " · trying again";
        } else if (times.next_try) {
            // Counted up to the whole second, so that it reads 1 s last, not 0 s.
            const auto left = std::chrono::ceil<std::chrono::seconds>(*times.next_try);
            text += " · next try in " + fmt_age(left);
        }
        return StatusLead{tui::colors::Red, std::move(text)};
    }
    std::string text = " Connected";
    const std::string quiet = fmt_quiet(times.quiet);
    // Still connected, since a quiet server may be fine, but the figures may be old.
    if (!quiet.empty()) text += " (" + quiet + ")";
    if (app.feed.rejected > 0) text += " · " + std::to_string(app.feed.rejected) + " rejected";
    const bool warning = !quiet.empty() || app.feed.rejected > 0;
    return StatusLead{warning ? tui::colors::Yellow : tui::colors::Green, std::move(text), warning};
}

}  // namespace tv::view
