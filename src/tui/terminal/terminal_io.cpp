#include "tui/terminal/terminal_io.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "tui/terminal/screen_modes.hpp"

namespace tv::tui {

namespace {

// Process-wide so that a signal handler can reach it. `saved` and
// `raw_fd` are written before `raw_on` is set (release) and only read after
// it was seen set (acquire).
struct RawState {
    termios saved{};
    std::atomic<int> raw_fd{-1};
    std::atomic<bool> raw_on{false};
    std::atomic<bool> ever_raw{false};
    std::atomic<int> tty_fd{-1};  // /dev/tty, opened once and kept open
};

RawState state;

static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free,
              "the signal path needs lock-free atomics");

int open_tty() {
    int fd = state.tty_fd.load();
    if (fd >= 0) return fd;
    int opened = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (opened < 0) return -1;
    int expected = -1;
    if (!state.tty_fd.compare_exchange_strong(expected, opened)) {
        ::close(opened);
        return expected;
    }
    return opened;
}

// write(2) until all is out; async-signal-safe.
int write_all(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                pollfd p{fd, POLLOUT, 0};
                if (::poll(&p, 1, -1) < 0 && errno != EINTR) return errno;
                continue;
            }
            return errno;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return 0;
}

bool read_size(int fd, TerminalSize& size) {
    winsize ws{};
    if (fd < 0 || ::ioctl(fd, TIOCGWINSZ, &ws) != 0) return false;
    size = TerminalSize{ws.ws_col, ws.ws_row};
    return true;
}

}  // namespace

base::Result<void> enable_raw_mode() {
    if (state.raw_on.load(std::memory_order_acquire)) {
        // Another program may have changed the settings while this one was
        // stopped without being told; put the raw ones back.
        termios raw = state.saved;
        ::cfmakeraw(&raw);
        if (::tcsetattr(state.raw_fd.load(std::memory_order_relaxed), TCSANOW, &raw) != 0) {
            return base::os_error(errno);
        }
        return {};
    }
    int fd = STDIN_FILENO;
    if (!::isatty(fd)) {
        fd = open_tty();
        if (fd < 0) return base::os_error(errno);
    }
    termios original{};
    if (::tcgetattr(fd, &original) != 0) return base::os_error(errno);
    termios raw = original;
    // cfmakeraw: no ECHO/ECHONL/ICANON/ISIG/IEXTEN, no IXON/ICRNL/INLCR/IGNCR/
    // BRKINT/PARMRK/ISTRIP/IGNBRK, no OPOST, CS8 without parity, VMIN 1, VTIME 0.
    ::cfmakeraw(&raw);
    if (::tcsetattr(fd, TCSANOW, &raw) != 0) return base::os_error(errno);
    state.saved = original;
    state.raw_fd.store(fd, std::memory_order_relaxed);
    state.ever_raw.store(true, std::memory_order_release);
    state.raw_on.store(true, std::memory_order_release);
    return {};
}

base::Result<void> disable_raw_mode() {
    if (!state.raw_on.load(std::memory_order_acquire)) return {};
    int fd = state.raw_fd.load(std::memory_order_relaxed);
    if (::tcsetattr(fd, TCSANOW, &state.saved) != 0) return base::os_error(errno);
    state.raw_on.store(false, std::memory_order_release);
    return {};
}

bool raw_mode_enabled() { return state.raw_on.load(std::memory_order_acquire); }

int input_fd() {
    int fd = state.raw_fd.load(std::memory_order_relaxed);
    return fd >= 0 ? fd : STDIN_FILENO;
}

base::Result<TerminalSize> query_terminal_size() {
    TerminalSize size;
    if (read_size(open_tty(), size)) return size;
    if (read_size(STDOUT_FILENO, size)) return size;
    return base::os_error(errno);
}

base::Result<void> write_stdout(std::string_view bytes) {
    if (int err = write_all(STDOUT_FILENO, bytes.data(), bytes.size()); err != 0) return base::os_error(err);
    return {};
}

base::Result<void> flush_stdout() { return {}; }

void restore_terminal_from_signal() {
    // Set-up switches raw mode on before anything else, so a process that
    // never did has nothing to put back.
    if (!state.ever_raw.load(std::memory_order_acquire)) return;
    // Raw mode is on exactly while the program holds the terminal. Off, the
    // terminal was given back already (a stop, the quit sequence), and the
    // shell may have written since: the leave sequence would restore a stale
    // cursor position over its screen.
    if (!state.raw_on.exchange(false, std::memory_order_acq_rel)) return;
    int saved_errno = errno;
    ::tcsetattr(state.raw_fd.load(std::memory_order_relaxed), TCSANOW, &state.saved);
    if (write_all(STDOUT_FILENO, leave_screen_sequence.data(), leave_screen_sequence.size()) == 0) {
        write_all(STDOUT_FILENO, show_cursor_sequence.data(), show_cursor_sequence.size());
    }
    errno = saved_errno;
}

}  // namespace tv::tui
