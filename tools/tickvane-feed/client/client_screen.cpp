/*
 * Judges what the client's screen would show over an App state. screen_fault stops at the first
 * fault it finds and checks in this order: the connection is open, no message lost rows, the feed
 * is not quiet, and some tab lists a row. some_tab_lists_a_row does its check by writing each
 * tab's default view into app.view, counting rows through the model's own listing, and then
 * writing the old view back. It therefore changes the App for the length of the call.
 */
#include "client/client_screen.hpp"

#include <algorithm>
#include <chrono>
#include <string>

#include "client/decode_report.hpp"
#include "model/get_rows.hpp"
#include "model/tabs.hpp"

namespace tv::feed_tool {

bool some_tab_lists_a_row(model::App& app) {
    const model::ViewState view = app.view;
    bool listed = false;
    for (std::uint64_t tab = 0; tab < model::TABS.size() && !listed; ++tab) {
        // A fresh view of this tab with no search, so count_rows gives the tab's unfiltered
        // listing; the loop stops at the first tab that lists a row.
        app.view = model::ViewState{.tab = tab};
        listed = model::count_rows(app) > 0;
    }
    // Restored on every path, because the loop only exits through its condition.
    app.view = view;
    return listed;
}

std::optional<Fault> listing_fault(model::App& app) {
    if (app.rows.empty()) return Fault{"no rows came (the client would show no rows)", "no rows", true};
    if (some_tab_lists_a_row(app)) return std::nullopt;
    const bool all_zero =
        std::all_of(app.rows.begin(), app.rows.end(), [](const model::SymbolRow& row) { return row.last == 0; });
    return Fault{"stored " + counted(app.rows.size(), "row", "rows") + ", none listed: " +
                     (all_zero ? "every last is 0" : "no last is above 0") + " (the client lists no row)",
                 "no rows listed", true};
}

std::optional<Fault> screen_fault(model::App& app, model::TimePoint now) {
    const model::FeedStatus& feed = app.feed;
    if (!feed.open()) return std::nullopt;
    if (feed.rows_lost > 0) {
        return Fault{counted(feed.rows_lost, "message", "messages") + " with rows rejected (the client shows \"" +
                         std::to_string(feed.rows_lost) + " rejected\")",
                     "messages with rows rejected", true};
    }
    // Truncated to whole seconds before the comparison, so 4.9 s of silence counts as 4 s.
    const auto quiet = std::chrono::duration_cast<std::chrono::seconds>(model::feed_quiet_for(feed, now));
    if (quiet >= model::quiet_after) {
        return Fault{"no data for " + std::to_string(quiet.count()) + " s (the client shows \"quiet\")", "no data",
                     true};
    }
    // No rows at all is judged with the messages that came.
    if (!app.rows.empty()) return listing_fault(app);
    return std::nullopt;
}

}  // namespace tv::feed_tool
