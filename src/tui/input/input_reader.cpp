#include "tui/input/input_reader.hpp"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "tui/terminal/terminal_io.hpp"

namespace tv::tui {

namespace {

using Clock = std::chrono::steady_clock;

int millis_until(Clock::time_point now, Clock::time_point until) {
    if (until <= now) return 0;
    auto ms = std::chrono::ceil<std::chrono::milliseconds>(until - now).count();
    return ms > 0x7fffffff ? 0x7fffffff : static_cast<int>(ms);
}

}  // namespace

InputReader::InputReader(int fd, int resize_fd, std::chrono::milliseconds escape_wait,
                         std::chrono::milliseconds paste_wait)
    : fd_(fd), resize_fd_(resize_fd), escape_wait_(escape_wait), paste_wait_(paste_wait) {}

// Waits up to timeout_ms for bytes and decodes what one read gives; false on
// timeout. A signal ends the wait early without an error; a resize ends it
// with the ResizeEvent queued.
base::Result<bool> InputReader::fill(int timeout_ms) {
    pollfd fds[2] = {{fd_, POLLIN, 0}, {resize_fd_, POLLIN, 0}};
    int n = ::poll(fds, resize_fd_ >= 0 ? 2 : 1, timeout_ms);
    if (n < 0) {
        if (errno == EINTR) return false;
        return base::os_error(errno);
    }
    if (n == 0) return false;
    if (resize_fd_ >= 0 && fds[1].revents != 0) {
        // Several signals since the last wait make one event.
        char drained[256];
        // A closed or failed signal pipe is no reason to stop: resizes then
        // show at the next pass.
        ssize_t signals = ::read(resize_fd_, drained, sizeof drained);
        if (signals == 0 || (signals < 0 && errno != EINTR && errno != EAGAIN)) resize_fd_ = -1;
        base::Result<TerminalSize> size = query_terminal_size();
        resized_ = size ? ResizeEvent{size.value().columns, size.value().rows} : ResizeEvent{};
        if (fds[0].revents == 0) return false;
    }
    char chunk[4096];
    ssize_t got = ::read(fd_, chunk, sizeof chunk);
    if (got < 0) {
        if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) return false;
        return base::os_error(errno);
    }
    if (got == 0) return base::Error{"end of terminal input"};
    stream_.push(std::string_view(chunk, static_cast<std::size_t>(got)));
    last_byte_ = Clock::now();
    return true;
}

base::Result<bool> InputReader::poll(std::chrono::milliseconds limit) {
    const Clock::time_point deadline = Clock::now() + limit;
    for (;;) {
        if (resized_ || stream_.has_event()) return true;
        Clock::time_point now = Clock::now();
        Clock::time_point wait_until = deadline;
        if (stream_.unsettled()) {
            // An ESC or a sequence cut short by the terminal is settled once
            // no further byte has come within the escape wait. A paste is
            // given longer, since its pieces may come over a slow link and
            // what comes after an early end would count as typed keys.
            Clock::time_point settle_at = last_byte_ + (stream_.in_paste() ? paste_wait_ : escape_wait_);
            if (now >= settle_at) {
                stream_.settle();
                continue;
            }
            wait_until = std::min(wait_until, settle_at);
        }
        if (now >= deadline) return false;
        base::Result<bool> filled = fill(millis_until(now, wait_until));
        if (!filled) return filled.error();
    }
}

base::Result<Event> InputReader::read() {
    for (;;) {
        base::Result<bool> got = poll(std::chrono::hours(24));
        if (!got) return got.error();
        if (got.value()) break;
    }
    if (resized_) {
        Event event = *resized_;
        resized_.reset();
        return event;
    }
    return stream_.take();
}

}  // namespace tv::tui
