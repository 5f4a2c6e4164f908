#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "base/utf8.hpp"

namespace tv::cli {

// Process arguments are raw bytes: these helpers, and the lossy decoding in
// base/utf8.hpp, read them as UTF-8 without ever trusting them to be well
// formed, so that reports echo what the user typed without passing broken
// bytes on.

// Valid UTF-8 made safe to print: control characters (C0, DEL, C1) and the
// marks that reorder or break lines (bidirectional controls, line and
// paragraph separators) become "\u{1b}"-style escapes, so that an argument
// echoed in a report cannot drive the terminal. Everything else stays as given.
std::string escape_controls(std::string_view utf8);

// The name the program was invoked under: the last component of the first
// process argument, or `fallback` when that has none or is not valid UTF-8.
std::string invoked_name(std::string_view argv0, std::string_view fallback);

}  // namespace tv::cli
