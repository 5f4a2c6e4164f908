#pragma once

#include <string>

#include "model/feed_status.hpp"
#include "tui/output/style.hpp"

namespace tv::view {

// The status at the start of the summary's first line: a dot, then the words,
// the most important first, so that a panel too narrow for them all cuts the
// least important.
struct StatusLead {
    tui::Color dot;
    std::string text;      // with its leading space
    bool warning = false;  // the words in Yellow too
};

// " Connected", in Green; " Connected (quiet 47 s) · 12 rejected" in Yellow
// once the rows are 30 seconds old or messages of the connection lost rows;
// after a Red dot " Disconnected 47 s · figures 3 min old · connection refused
// · next try in 3 s" while waiting, " Disconnected 47 s · connecting 7 s" while
// an attempt has run for a second or more.
StatusLead status_lead(const model::FeedStatus& feed, model::TimePoint now);

}  // namespace tv::view
