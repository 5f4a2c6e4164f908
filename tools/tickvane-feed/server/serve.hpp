#pragma once

namespace tv::feed_tool {

// `tickvane-feed serve [OPTIONS]`: argv[0] is "serve".
int run_serve(int argc, char** argv);

}  // namespace tv::feed_tool
