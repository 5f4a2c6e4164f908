#pragma once

#include <array>
#include <bitset>
#include <csignal>

namespace tv::shell {

// While alive, every catchable signal whose default action ends the process
// (SIGTERM, SIGHUP, SIGQUIT, SIGINT, SIGUSR1, SIGUSR2, SIGALRM and the other
// terminating ones, the real-time signals included) and the crash signals
// (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) first restore the terminal (raw
// mode off, main screen, mouse reporting and bracketed paste off, cursor
// shown) and then end the process by that same signal, so the shell that
// waits sees the real cause (status 128 + its number). SIGPIPE is ignored
// instead: a reader of standard output that goes away then fails the next
// write with EPIPE, which the loop reports as an error after restoring the
// terminal, instead of killing the process on the spot. A signal the caller
// chose to ignore (nohup) stays ignored.
class RestoreTerminalOnSignals {
public:
    RestoreTerminalOnSignals();
    ~RestoreTerminalOnSignals();
    RestoreTerminalOnSignals(const RestoreTerminalOnSignals&) = delete;
    RestoreTerminalOnSignals& operator=(const RestoreTerminalOnSignals&) = delete;

private:
    std::array<struct sigaction, NSIG> previous_{};
    std::bitset<NSIG> installed_;
    struct sigaction previous_pipe_ {};
    bool own_alt_stack_ = false;
};

}  // namespace tv::shell
