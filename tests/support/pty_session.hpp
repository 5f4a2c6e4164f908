#pragma once

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/vterm_screen.hpp"

namespace tv::test_support {

// How to start a program in a pseudo-terminal.
struct PtyOptions {
    std::string program;                 // path of the executable
    std::vector<std::string> args;       // arguments after argv[0] (argv[0] is `program`)
    std::vector<std::string> env;        // "NAME=value" entries set over the inherited environment
    std::vector<std::string> unset_env;  // names removed from the inherited environment
    std::uint16_t columns = 80;
    std::uint16_t rows = 24;
};

// How a child ended: by exit with a status, or by a signal.
struct PtyExit {
    bool signaled = false;
    int code = 0;  // exit status, or the signal number when `signaled`
    bool operator==(const PtyExit&) const = default;
};

// One program running in a pseudo-terminal whose output is played into a
// libvterm screen. Output is read only inside the waiting calls (no thread),
// so the screen never changes under a caller. Every wait has a time limit, and
// a child still running when the session ends is killed.
class PtySession {
public:
    explicit PtySession(const PtyOptions& options);
    ~PtySession();
    PtySession(const PtySession&) = delete;
    PtySession& operator=(const PtySession&) = delete;

    // False when forkpty failed; the reason is in `start_error()`. A program
    // that cannot be executed exits with status 127 instead.
    bool started() const { return pid_ > 0; }
    const std::string& start_error() const { return start_error_; }
    pid_t pid() const { return pid_; }
    int master_fd() const { return master_; }

    // Reads output until `done` holds for this session or `limit` passes.
    // Returns whether `done` held.
    bool wait_until(const std::function<bool(const PtySession&)>& done, std::chrono::milliseconds limit);
    bool wait_for_text(std::string_view text, std::chrono::milliseconds limit);
    bool wait_for_output(std::string_view bytes, std::chrono::milliseconds limit);
    // Reads whatever arrives during `span` (for counting bytes of idle output).
    void pump_for(std::chrono::milliseconds span);

    // The screen as the terminal now shows it.
    const VtermScreen& screen() const { return screen_; }
    std::uint16_t columns() const { return screen_.columns(); }
    std::uint16_t rows() const { return screen_.rows(); }
    std::string line(std::uint16_t row) const { return screen_.line(row); }
    std::vector<std::string> lines() const { return screen_.lines(); }
    bool screen_contains(std::string_view text) const { return screen_.contains(text); }
    tui::Cell cell(std::uint16_t column, std::uint16_t row) const { return screen_.cell(column, row); }

    // Every byte received from the program so far.
    const std::string& output() const { return output_; }

    // The pseudo-terminal's line settings, read on the master side.
    std::optional<termios> line_settings() const;

    bool send(std::string_view bytes);
    // Changes the window size the program sees (it gets SIGWINCH) and the screen's.
    void resize(std::uint16_t columns, std::uint16_t rows);
    void signal(int signal_number);
    // Closes the terminal's side, as when the terminal window goes away.
    void hang_up();

    // Waits for the program to end, reading its output meanwhile, then reads
    // what it left in the pseudo-terminal. Empty when `limit` passed first.
    std::optional<PtyExit> wait_exit(std::chrono::milliseconds limit);
    // SIGKILL and reap; harmless when the program has already ended.
    void kill();

private:
    // Reads what is ready within `limit`; false once the program's side is closed.
    bool pump_once(std::chrono::milliseconds limit);
    void drain();

    pid_t pid_ = -1;
    int master_ = -1;
    bool closed_ = false;
    std::optional<PtyExit> exit_;
    std::string start_error_;
    VtermScreen screen_;
    std::string output_;
};

}  // namespace tv::test_support
