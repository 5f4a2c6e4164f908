#pragma once

#include <string>

namespace tv::feed {

// The rest of a JSON string that holds an escape, for the usual reader: `p`
// is at the escape, the plain bytes before it (already checked) start at
// `start`. Writes the string's value to `out`, escapes decoded and UTF-8
// checked, and leaves `p` past the closing quote. False for anything that is
// not a valid string, wherever `p` then is.
bool read_escaped_string(const char*& p, const char* end, const char* start, std::string& out);

}  // namespace tv::feed
