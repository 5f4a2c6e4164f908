#pragma once

#include <optional>

#include "client/screen_verdict.hpp"
#include "model/app.hpp"

namespace tv::feed_tool {

// Whether some tab of the client lists a row: what its table would show with
// no search. Leaves the view as it was.
bool some_tab_lists_a_row(model::App& app);

// A fault when no tab of the client lists a row of `app`: none came, or those
// stored have no positive last.
std::optional<Fault> listing_fault(model::App& app);

// What is wrong with the client's screen over `app` at `now`, read from the
// same state and the same listing of rows as the screen: a fault unless the
// status line is a live "● Connected", with no count and no quiet, over at
// least one listed row. Nothing while the connection is not open: how it
// ended is judged on its own.
std::optional<Fault> screen_fault(model::App& app, model::TimePoint now);

}  // namespace tv::feed_tool
