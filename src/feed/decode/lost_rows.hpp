#pragma once

#include <string_view>

#include "feed/decode/decode.hpp"

namespace tv::feed {

// Whether a message the decoder rejected lost rows, or may have: every one but
// a well-formed message of a type the client does not know that carries no
// list of rows (a heartbeat of the server's own), which is only dropped.
bool rejection_loses_rows(std::string_view text, const Rejection& rejection);

}  // namespace tv::feed
