#include "shell/signals.hpp"

#include <cerrno>
#include <cstddef>

#include "tui/terminal_io.hpp"

namespace tv::shell {

namespace {

constexpr std::array<int, 8> restoring_signals{SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// A stack overflow leaves no stack for the handler; it runs on this one.
// Static, so that nothing has to be allocated while setting up or crashing.
constexpr std::size_t alt_stack_size = 64 * 1024;
alignas(16) char alt_stack[alt_stack_size];

void restore_and_die(int signal_number) {
    int saved_errno = errno;
    tui::restore_terminal_from_signal();
    // SA_RESETHAND has put the default action back; the signal stays blocked
    // until the handler returns, and then it ends the process. A fault raised
    // by an instruction faults again on return, now with the default action.
    raise(signal_number);
    errno = saved_errno;
}

}  // namespace

RestoreTerminalOnSignals::RestoreTerminalOnSignals() {
    stack_t current{};
    if (sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE) != 0) {
        stack_t ours{};
        ours.ss_sp = alt_stack;
        ours.ss_size = alt_stack_size;
        own_alt_stack_ = sigaltstack(&ours, nullptr) == 0;
    }

    struct sigaction action {};
    action.sa_handler = &restore_and_die;
    action.sa_flags = SA_RESETHAND | SA_ONSTACK;
    // A second of these signals waits until the first has restored the terminal.
    sigemptyset(&action.sa_mask);
    for (int signal_number : restoring_signals) sigaddset(&action.sa_mask, signal_number);
    for (std::size_t i = 0; i < restoring_signals.size(); ++i) {
        sigaction(restoring_signals[i], nullptr, &previous_[i]);
        // A signal the caller chose to ignore (nohup) stays ignored.
        if (previous_[i].sa_handler == SIG_IGN) continue;
        sigaction(restoring_signals[i], &action, nullptr);
    }

    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &previous_pipe_);
}

RestoreTerminalOnSignals::~RestoreTerminalOnSignals() {
    sigaction(SIGPIPE, &previous_pipe_, nullptr);
    for (std::size_t i = 0; i < restoring_signals.size(); ++i) sigaction(restoring_signals[i], &previous_[i], nullptr);
    if (own_alt_stack_) {
        stack_t off{};
        off.ss_flags = SS_DISABLE;
        sigaltstack(&off, nullptr);
    }
}

}  // namespace tv::shell
