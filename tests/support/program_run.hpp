#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace tv::test_support {

// What a finished program left behind.
struct ProgramRun {
    int status = -1;  // exit status, 128 + signal number, or -1 when it outlived its time limit
    std::string out;
    std::string err;
};

struct ProgramInput {
    std::string input;                        // its standard input; /dev/null when empty
    std::string directory;                    // where it starts; empty: where the test runs
    std::chrono::milliseconds limit{30'000};  // killed after that
};

// Runs `path` with exactly `argv` (argv[0] included, any bytes) and no shell
// between: a `path` without a slash is looked up in PATH. Both output streams
// are read together through pipes, so neither can fill up and stall it.
ProgramRun run_program(const std::string& path, const std::vector<std::string>& argv, const ProgramInput& given = {});

// Throws std::runtime_error naming `what` unless `ok`: for the steps of
// starting and reaching a program that a test cannot go on without.
void check(bool ok, const std::string& what);

}  // namespace tv::test_support
