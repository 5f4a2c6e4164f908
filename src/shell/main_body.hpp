#pragma once

#include <chrono>

#include "base/result.hpp"
#include "feed/connect/feed_task.hpp"
#include "feed/connect/runtime.hpp"
#include "shell/main_loop.hpp"

namespace tv::shell {

// The program's waits and the clock that tells how long the feed has been
// quiet. Only a build of the program for tests changes them.
struct ProgramWaits {
    std::chrono::milliseconds input_wait = main_loop_input_wait;
    std::chrono::steady_clock::duration retry_wait = feed::feed_retry_wait;
    std::chrono::milliseconds silence_limit = feed::silent_peer_limit;
    std::chrono::milliseconds opening_limit = feed::opening_time_limit;
    // The clock of the frames and the feed's changes.
    FrameClock clock = &std::chrono::steady_clock::now;
};

// Reads the command line, takes over the terminal, starts the feed task and runs
// the main loop until the user quits. Returns the first error met.
base::Result<void> run_main_body(int argc, char** argv, feed::Runtime& runtime, const ProgramWaits& waits = {});

}  // namespace tv::shell
