#pragma once

#include <chrono>
#include <optional>

#include "base/result.hpp"
#include "tui/input/event.hpp"
#include "tui/input/input_stream.hpp"

namespace tv::tui {

// Blocking input on one descriptor (normally input_fd()), decoded into events.
class InputReader {
public:
    // `resize_fd`, when given, is watched beside the input: bytes there (one
    // per window-size signal, or per other signal the caller must answer
    // between waits) are drained and stand for one ResizeEvent with the
    // terminal's size, so a resize ends the wait like a key does.
    // `escape_wait` is how long an ESC may stand alone before it counts as
    // the Esc key, `paste_wait` how long a paste may go without bytes before
    // it counts as ended without its end marker; only tests choose others.
    explicit InputReader(int fd, int resize_fd = -1, std::chrono::milliseconds escape_wait = default_escape_wait,
                         std::chrono::milliseconds paste_wait = default_paste_wait);

    // Waits up to `limit` for one complete event; true when one is ready. A
    // signal (such as SIGWINCH) during the wait is not an error: the wait goes
    // on for the remaining time. End of input is reported as an error.
    base::Result<bool> poll(std::chrono::milliseconds limit);
    // The ready event; call after poll returned true (otherwise it waits
    // without limit for the next event).
    base::Result<Event> read();

    static constexpr std::chrono::milliseconds default_escape_wait{25};
    static constexpr std::chrono::milliseconds default_paste_wait{250};

private:
    base::Result<bool> fill(int timeout_ms);

    int fd_;
    int resize_fd_;
    std::chrono::milliseconds escape_wait_;
    std::chrono::milliseconds paste_wait_;
    InputStream stream_;
    std::optional<ResizeEvent> resized_;  // a resize not yet read
    std::chrono::steady_clock::time_point last_byte_{};
};

}  // namespace tv::tui
