#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "support/pty_session.hpp"
#include "support/vterm_screen.hpp"

namespace tv::test_support {

// The display column where `text` starts on `row`, or -1.
int column_of(const VtermScreen& screen, std::uint16_t row, std::string_view text);

// The first word of every table line from `first_row` down to the footer:
// the symbols listed, in order.
std::vector<std::string> listed_symbols(const PtySession& session, std::uint16_t first_row);

}  // namespace tv::test_support
