#pragma once

#include <string>
#include <vector>

namespace tv::shell {

// What a finished program left behind.
struct ProgramRun {
    int status = -1;  // exit status, or 128 + signal number
    std::string out;
    std::string err;
};

// Runs `path` with exactly `argv` (argv[0] included, any bytes), standard
// input from /dev/null and both output streams captured through pipes.
ProgramRun run_program(const std::string& path, const std::vector<std::string>& argv);

}  // namespace tv::shell
