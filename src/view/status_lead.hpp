#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "model/app.hpp"
#include "tui/style.hpp"

namespace tv::view {

// How long the feed's states have lasted, as the frames' clock dated the
// changes the feed task counted.
struct FeedTimes {
    // While connected: since rows were last applied, or since the connection
    // opened if later.
    std::chrono::steady_clock::duration quiet{};
    // While disconnected: since the connection was lost, or since start.
    std::chrono::steady_clock::duration down{};
    // While waiting to try again: until the next attempt.
    std::optional<std::chrono::steady_clock::duration> next_try;
};

// The status at the start of the summary's first line: a dot, then the words.
struct StatusLead {
    tui::Color dot;
    std::string text;      // with its leading space
    bool warning = false;  // the words in Yellow too
};

// " Connected", in Green; " Connected (quiet 47 s) · 12 rejected" in Yellow
// once the rows are 30 seconds old or messages of the connection were
// rejected; " Disconnected 47 s · connection refused · next try in 3 s" after a
// Red dot.
StatusLead status_lead(const model::App& app, const FeedTimes& times);

}  // namespace tv::view
