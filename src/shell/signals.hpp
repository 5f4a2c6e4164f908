#pragma once

#include <array>
#include <csignal>

namespace tv::shell {

// While alive, the terminating signals (SIGTERM, SIGHUP, SIGQUIT) and the
// crash signals (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) first restore the
// terminal (raw mode off, main screen, mouse reporting off, cursor shown) and
// then end the process by that same signal, so the shell that waits sees the
// real cause. SIGPIPE is ignored: a reader of standard output that goes away
// then fails the next write with EPIPE, which the loop reports as an error
// after restoring the terminal, instead of killing the process on the spot.
class RestoreTerminalOnSignals {
public:
    RestoreTerminalOnSignals();
    ~RestoreTerminalOnSignals();
    RestoreTerminalOnSignals(const RestoreTerminalOnSignals&) = delete;
    RestoreTerminalOnSignals& operator=(const RestoreTerminalOnSignals&) = delete;

private:
    std::array<struct sigaction, 8> previous_{};
    struct sigaction previous_pipe_ {};
    bool own_alt_stack_ = false;
};

}  // namespace tv::shell
