#pragma once

#include "shell/runtime.hpp"
#include "tui/result.hpp"

// Reads the command line, takes over the terminal, starts the feed task and runs
// the main loop until the user quits. Returns the first error met.
Result<void> run_main_body(int argc, char** argv, Runtime& runtime);
