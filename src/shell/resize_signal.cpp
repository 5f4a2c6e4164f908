#include "shell/resize_signal.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace tv::shell {

namespace {

// The handler may run on any thread, the runtime's workers included.
std::atomic<int> wake_fd{-1};

void on_window_size_change(int) {
    const int saved_errno = errno;
    const int fd = wake_fd.load(std::memory_order_relaxed);
    // Non-blocking: with the pipe full, a wake-up is pending anyway.
    if (fd >= 0) {
        [[maybe_unused]] ssize_t written = ::write(fd, "w", 1);
    }
    errno = saved_errno;
}

}  // namespace

ResizeSignal::ResizeSignal() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return;
    read_fd_ = fds[0];
    write_fd_ = fds[1];
    wake_fd.store(write_fd_);

    struct sigaction action {};
    action.sa_handler = &on_window_size_change;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(SIGWINCH, &action, &previous_);
}

ResizeSignal::~ResizeSignal() {
    if (read_fd_ < 0) return;
    sigaction(SIGWINCH, &previous_, nullptr);
    wake_fd.store(-1);
    ::close(write_fd_);
    ::close(read_fd_);
}

}  // namespace tv::shell
