#pragma once

#include <csignal>

namespace tv::shell {

// The signals the main loop answers between frames. While alive, each of them
// writes one byte into a pipe whose read end the loop's input wait watches, so
// it starts a pass at once instead of at the next tick:
//  - SIGWINCH: the pass draws at the new size.
//  - SIGTSTP, SIGTTIN, SIGTTOU (a stop asked from outside; the keys that
//    would send them arrive as keys in raw mode): the pass gives the terminal
//    back and stops the process by that signal (`take_stop`, `stop_process`).
//  - SIGCONT: the pass takes the terminal again and repaints every cell
//    (`take_continued`).
// The handlers only set a flag and write the byte, which is all a signal
// handler may safely do here. Without a pipe (the system refused one) `fd()`
// is -1 and the flags are seen at the next tick.
class LoopSignals {
public:
    LoopSignals();
    ~LoopSignals();
    LoopSignals(const LoopSignals&) = delete;
    LoopSignals& operator=(const LoopSignals&) = delete;

    int fd() const { return read_fd_; }

    // The stop signal that came since the last call, or 0.
    int take_stop();
    // Whether the process was continued since the last call.
    bool take_continued();

    // Stops the whole process by `signal_number` with that signal's default
    // action, so that the shell sees the real cause; returns once continued.
    void stop_process(int signal_number);

private:
    int read_fd_ = -1;
    int write_fd_ = -1;
    struct sigaction previous_winch_ {};
    struct sigaction previous_stop_[3]{};
    struct sigaction previous_cont_ {};
};

}  // namespace tv::shell
