#pragma once

#include <string_view>

#include "model/app.hpp"

namespace tv::model {

// Applies one paste to the view state. In search mode its characters are
// added to the search as if typed, leaving out line breaks, other control
// characters and bytes that are not UTF-8; outside search mode a paste does
// nothing, so pasted text never acts as key presses. Call with the state
// mutex held.
void handle_paste(std::string_view text, App& app);

}  // namespace tv::model
