#include "shell/signals.hpp"

#include <cerrno>

#include "tui/terminal_io.hpp"

namespace {

constexpr std::array<int, 3> restoring_signals{SIGTERM, SIGHUP, SIGQUIT};

void restore_and_die(int signal_number) {
    int saved_errno = errno;
    restore_terminal_from_signal();
    // SA_RESETHAND has put the default action back; the signal stays blocked
    // until the handler returns, and then it ends the process.
    raise(signal_number);
    errno = saved_errno;
}

}  // namespace

RestoreTerminalOnSignals::RestoreTerminalOnSignals() {
    struct sigaction action {};
    action.sa_handler = &restore_and_die;
    action.sa_flags = SA_RESETHAND;
    // A second of these signals waits until the first has restored the terminal.
    sigemptyset(&action.sa_mask);
    for (int signal_number : restoring_signals) sigaddset(&action.sa_mask, signal_number);
    for (std::size_t i = 0; i < restoring_signals.size(); ++i) {
        sigaction(restoring_signals[i], nullptr, &previous_[i]);
        // A signal the caller chose to ignore (nohup) stays ignored.
        if (previous_[i].sa_handler == SIG_IGN) continue;
        sigaction(restoring_signals[i], &action, nullptr);
    }
}

RestoreTerminalOnSignals::~RestoreTerminalOnSignals() {
    for (std::size_t i = 0; i < restoring_signals.size(); ++i) sigaction(restoring_signals[i], &previous_[i], nullptr);
}
