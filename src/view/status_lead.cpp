#include "view/status_lead.hpp"

#include "view/format.hpp"

namespace tv::view {

namespace {

using namespace std::chrono_literals;

// An attempt says it is under way once it has taken this long: most connect
// at once, and would only make the line flicker.
constexpr auto connecting_shown_from = 1s;

std::string disconnected_text(const model::FeedStatus& feed, model::TimePoint now) {
    std::string text = " Disconnected " + fmt_age(now - feed.down_since);
    // Figures that had stopped coming before the connection went are older
    // than it says.
    if (feed.rows_applied && feed.down_since - *feed.rows_applied >= quiet_shown_from) {
        text += " · figures " + fmt_age(now - *feed.rows_applied) + " old";
    }
    const auto phase_age = now - feed.phase_since;
    if (feed.phase == model::FeedPhase::waiting) {
        if (!feed.failure.empty()) text += " · " + feed.failure;
        // Counted up to the whole second, so that it reads 1 s last, not 0 s.
        const auto left = std::chrono::ceil<std::chrono::seconds>(feed.retry_wait - phase_age);
        text += " · next try in " + fmt_age(left);
    } else if (phase_age >= connecting_shown_from) {
        text += " · connecting " + fmt_age(phase_age);
    }
    return text;
}

}  // namespace

StatusLead status_lead(const model::FeedStatus& feed, model::TimePoint now) {
    if (!feed.open()) return StatusLead{tui::colors::Red, disconnected_text(feed, now)};
    std::string text = " Connected";
    const std::string quiet = fmt_quiet(model::feed_quiet_for(feed, now));
    // Still connected, since a quiet server may be fine, but the figures may be old.
    if (!quiet.empty()) text += " (" + quiet + ")";
    if (feed.rows_lost > 0) text += " · " + std::to_string(feed.rows_lost) + " rejected";
    const bool warning = !quiet.empty() || feed.rows_lost > 0;
    return StatusLead{warning ? tui::colors::Yellow : tui::colors::Green, std::move(text), warning};
}

}  // namespace tv::view
