#pragma once

#include <csignal>

namespace tv::shell {

// While alive, each SIGWINCH writes one byte into a pipe whose read end the
// main loop's input wait watches: a resize then starts a pass at once instead
// of at the next tick. Without a pipe (the system refused one) `fd()` is -1
// and a resize shows at the next pass.
class ResizeSignal {
public:
    ResizeSignal();
    ~ResizeSignal();
    ResizeSignal(const ResizeSignal&) = delete;
    ResizeSignal& operator=(const ResizeSignal&) = delete;

    int fd() const { return read_fd_; }

private:
    int read_fd_ = -1;
    int write_fd_ = -1;
    struct sigaction previous_ {};
};

}  // namespace tv::shell
