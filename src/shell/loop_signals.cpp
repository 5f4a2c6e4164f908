#include "shell/loop_signals.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>

namespace tv::shell {

namespace {

constexpr int stop_signals[] = {SIGTSTP, SIGTTIN, SIGTTOU};

// The handlers may run on any thread, the runtime's workers included.
std::atomic<int> wake_fd{-1};
std::atomic<int> stop_requested{0};
std::atomic<bool> continued{false};

static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "signal handlers need lock-free atomics");

void wake_loop() {
    const int fd = wake_fd.load(std::memory_order_relaxed);
    // Non-blocking: with the pipe full, a wake-up is pending anyway.
    if (fd >= 0) {
        [[maybe_unused]] ssize_t written = ::write(fd, "w", 1);
    }
}

void on_loop_signal(int signal_number) {
    const int saved_errno = errno;
    if (signal_number == SIGCONT) {
        continued.store(true);
    } else if (signal_number != SIGWINCH) {
        stop_requested.store(signal_number);
    }
    wake_loop();
    errno = saved_errno;
}

struct sigaction loop_action() {
    struct sigaction action {};
    action.sa_handler = &on_loop_signal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    return action;
}

}  // namespace

LoopSignals::LoopSignals() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
        read_fd_ = fds[0];
        write_fd_ = fds[1];
        wake_fd.store(write_fd_);
    }
    stop_requested.store(0);
    continued.store(false);

    const struct sigaction action = loop_action();
    sigaction(SIGWINCH, &action, &previous_winch_);
    sigaction(SIGCONT, &action, &previous_cont_);
    for (std::size_t i = 0; i < std::size(stop_signals); ++i) {
        sigaction(stop_signals[i], nullptr, &previous_stop_[i]);
        // A stop the caller chose to ignore stays ignored.
        if (previous_stop_[i].sa_handler == SIG_IGN) continue;
        sigaction(stop_signals[i], &action, nullptr);
    }
}

LoopSignals::~LoopSignals() {
    for (std::size_t i = 0; i < std::size(stop_signals); ++i) sigaction(stop_signals[i], &previous_stop_[i], nullptr);
    sigaction(SIGCONT, &previous_cont_, nullptr);
    sigaction(SIGWINCH, &previous_winch_, nullptr);
    wake_fd.store(-1);
    if (read_fd_ < 0) return;
    ::close(write_fd_);
    ::close(read_fd_);
}

int LoopSignals::take_stop() { return stop_requested.exchange(0); }

bool LoopSignals::take_continued() { return continued.exchange(false); }

void LoopSignals::stop_process(int signal_number) {
    struct sigaction default_action {};
    default_action.sa_handler = SIG_DFL;
    sigemptyset(&default_action.sa_mask);
    struct sigaction ours {};
    sigaction(signal_number, &default_action, &ours);
    // Sent to this thread, which does not block it: the stop takes every
    // thread before raise returns, and the process goes on from here after
    // SIGCONT. (A process group without a parent shell is not stopped.)
    raise(signal_number);
    sigaction(signal_number, &ours, nullptr);
}

}  // namespace tv::shell
