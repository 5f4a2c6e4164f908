#pragma once

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct VTerm;
struct VTermScreen;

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

// A colour as the emulated terminal holds it.
struct PtyColor {
    enum class Kind : std::uint8_t { Default, Indexed, Rgb };
    Kind kind = Kind::Default;
    std::uint8_t index = 0;  // for Indexed
    std::uint8_t r = 0, g = 0, b = 0;

    static PtyColor indexed(std::uint8_t i) { return PtyColor{Kind::Indexed, i}; }
    static PtyColor rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) { return PtyColor{Kind::Rgb, 0, r, g, b}; }
    bool operator==(const PtyColor&) const = default;
};

struct PtyCellStyle {
    PtyColor fg;
    PtyColor bg;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool reverse = false;
    bool strike = false;
    bool operator==(const PtyCellStyle&) const = default;
};

// A libvterm screen: bytes in, the cells a terminal would show out.
class VtScreen {
public:
    VtScreen(std::uint16_t columns, std::uint16_t rows);
    ~VtScreen();
    VtScreen(const VtScreen&) = delete;
    VtScreen& operator=(const VtScreen&) = delete;

    void write(std::string_view bytes);
    void resize(std::uint16_t columns, std::uint16_t rows);
    // Where the terminal's answers to queries go (none by default).
    void on_reply(std::function<void(std::string_view)> reply) { reply_ = std::move(reply); }

    std::uint16_t columns() const { return columns_; }
    std::uint16_t rows() const { return rows_; }
    std::string line(std::uint16_t row) const;  // UTF-8, trailing blanks removed
    std::vector<std::string> lines() const;
    bool contains(std::string_view text) const;
    std::string cell_text(std::uint16_t column, std::uint16_t row) const;
    PtyCellStyle cell_style(std::uint16_t column, std::uint16_t row) const;
    bool alt_screen() const { return alt_screen_; }
    bool cursor_visible() const { return cursor_visible_; }
    int mouse_mode() const { return mouse_mode_; }  // VTERM_PROP_MOUSE_*: 0 is off

private:
    friend struct VtScreenEvents;

    std::uint16_t columns_;
    std::uint16_t rows_;
    VTerm* vterm_ = nullptr;
    VTermScreen* screen_ = nullptr;
    std::function<void(std::string_view)> reply_;
    bool alt_screen_ = false;
    bool cursor_visible_ = true;
    int mouse_mode_ = 0;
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
    const VtScreen& screen() const { return screen_; }
    std::uint16_t columns() const { return screen_.columns(); }
    std::uint16_t rows() const { return screen_.rows(); }
    std::string line(std::uint16_t row) const { return screen_.line(row); }
    std::vector<std::string> lines() const { return screen_.lines(); }
    bool screen_contains(std::string_view text) const { return screen_.contains(text); }
    PtyCellStyle cell_style(std::uint16_t column, std::uint16_t row) const { return screen_.cell_style(column, row); }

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
    VtScreen screen_;
    std::string output_;
};

}  // namespace tv::test_support
