#pragma once

namespace tv::feed_tool {

// `tickvane-feed record URL FILE`: argv[0] is "record". Connects the way the
// client does and writes every message with its arrival time to FILE, one
// line each, until interrupted or the connection ends.
int run_record(int argc, char** argv);

}  // namespace tv::feed_tool
