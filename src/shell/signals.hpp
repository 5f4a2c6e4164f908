#pragma once

#include <signal.h>

#include <array>

// While alive, SIGTERM, SIGHUP and SIGQUIT first restore the terminal (raw
// mode off, main screen, mouse reporting off, cursor shown) and then end the
// process by that same signal, so the shell that waits sees the real cause.
class RestoreTerminalOnSignals {
public:
    RestoreTerminalOnSignals();
    ~RestoreTerminalOnSignals();
    RestoreTerminalOnSignals(const RestoreTerminalOnSignals&) = delete;
    RestoreTerminalOnSignals& operator=(const RestoreTerminalOnSignals&) = delete;

private:
    std::array<struct sigaction, 3> previous_{};
};
