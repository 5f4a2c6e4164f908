#pragma once

#include <string>
#include <string_view>

namespace tv::feed {

// Pieces of rejection reasons. Reasons quote parts of the message, which may be
// long or hold control characters; these keep a reason one readable line.

// The text cut to a readable length (at a UTF-8 boundary), "..." marking a cut.
std::string clip_text(std::string_view text);

// The clipped text in double quotes, with quotes, backslashes and control
// characters escaped as in JSON.
std::string quote_text(std::string_view text);

}  // namespace tv::feed
