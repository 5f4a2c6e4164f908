#pragma once

namespace tv::feed_tool {

// `tickvane-feed check FILE...`: argv[0] is "check".
int run_check(int argc, char** argv);

}  // namespace tv::feed_tool
