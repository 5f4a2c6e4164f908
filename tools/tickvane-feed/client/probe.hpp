#pragma once

namespace tv::feed_tool {

// `tickvane-feed probe URL [--seconds N]`: argv[0] is "probe". Connects the
// way the client does, says how far it got and why it stopped, and checks
// the messages of an open connection for N seconds.
int run_probe(int argc, char** argv);

}  // namespace tv::feed_tool
