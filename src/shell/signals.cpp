#include "shell/signals.hpp"

#include <cerrno>
#include <cstddef>

#include "tui/terminal/terminal_io.hpp"

namespace tv::shell {

namespace {

// Signals whose default action ends the process, beside the real-time ones.
// SIGPIPE is left out (it is ignored), and so are the job-control signals,
// which stop rather than end the process and are handled by the main loop.
constexpr int ending_signals[] = {
    SIGTERM,   SIGHUP, SIGQUIT, SIGINT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU,
    SIGXFSZ,   SIGSYS, SIGTRAP, SIGIO,  SIGPWR,  SIGSEGV, SIGBUS,  SIGFPE,    SIGILL,  SIGABRT,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};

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

template <class Visit>
void for_each_ending_signal(Visit visit) {
    for (int signal_number : ending_signals) visit(signal_number);
    // The C library keeps the real-time signals below SIGRTMIN for itself.
    for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number) visit(signal_number);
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
    for_each_ending_signal([&](int signal_number) { sigaddset(&action.sa_mask, signal_number); });
    for_each_ending_signal([&](int signal_number) {
        if (sigaction(signal_number, nullptr, &previous_[signal_number]) != 0) return;
        if (previous_[signal_number].sa_handler == SIG_IGN) return;
        if (sigaction(signal_number, &action, nullptr) == 0) installed_.set(signal_number);
    });

    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &previous_pipe_);
}

RestoreTerminalOnSignals::~RestoreTerminalOnSignals() {
    sigaction(SIGPIPE, &previous_pipe_, nullptr);
    for_each_ending_signal([&](int signal_number) {
        if (installed_.test(signal_number)) sigaction(signal_number, &previous_[signal_number], nullptr);
    });
    if (own_alt_stack_) {
        stack_t off{};
        off.ss_flags = SS_DISABLE;
        sigaltstack(&off, nullptr);
    }
}

}  // namespace tv::shell
