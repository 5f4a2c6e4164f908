#pragma once

#include "model/feed_status.hpp"

namespace tv::feed_tool {

// The clock probe dates the feed's changes by, as the client dates them; a
// test runs a faster one to see a quiet feed within a second.
extern model::Clock probe_clock;

// `tickvane-feed probe URL [--seconds N]`: argv[0] is "probe". Connects the
// way the client does, says how far it got and why it stopped, and checks
// the messages of an open connection for N seconds.
int run_probe(int argc, char** argv);

}  // namespace tv::feed_tool
