#include "tui/input_reader.hpp"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "tui/input_decoder.hpp"
#include "tui/terminal_io.hpp"

namespace tv::tui {

namespace {

using Clock = std::chrono::steady_clock;

// An unfinished sequence (a paste without its end marker, say) may not grow
// without bound; past this size it is resolved as it stands.
constexpr std::size_t max_pending_bytes = 1 << 20;

int millis_until(Clock::time_point now, Clock::time_point until) {
    if (until <= now) return 0;
    auto ms = std::chrono::ceil<std::chrono::milliseconds>(until - now).count();
    return ms > 0x7fffffff ? 0x7fffffff : static_cast<int>(ms);
}

}  // namespace

InputReader::InputReader(int fd, int resize_fd, std::chrono::milliseconds escape_wait)
    : fd_(fd), resize_fd_(resize_fd), escape_wait_(escape_wait) {}

void InputReader::decode_pending(bool settled) {
    std::string_view rest = pending_;
    while (!rest.empty()) {
        DecodeStep step = decode_input(rest, !settled);
        if (step.consumed == 0) break;
        if (step.event) ready_.push_back(std::move(*step.event));
        rest.remove_prefix(step.consumed);
    }
    pending_.erase(0, pending_.size() - rest.size());
}

// Waits up to timeout_ms for bytes and appends what one read gives; false on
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
        ready_.emplace_back(size ? ResizeEvent{size.value().columns, size.value().rows} : ResizeEvent{});
        if (fds[0].revents == 0) return false;
    }
    char chunk[4096];
    ssize_t got = ::read(fd_, chunk, sizeof chunk);
    if (got < 0) {
        if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) return false;
        return base::os_error(errno);
    }
    if (got == 0) return base::Error{"end of terminal input"};
    pending_.append(chunk, static_cast<std::size_t>(got));
    last_byte_ = Clock::now();
    return true;
}

base::Result<bool> InputReader::poll(std::chrono::milliseconds limit) {
    const Clock::time_point deadline = Clock::now() + limit;
    for (;;) {
        if (!ready_.empty()) return true;
        Clock::time_point now = Clock::now();
        Clock::time_point wait_until = deadline;
        if (!pending_.empty()) {
            // An ESC or a sequence cut short by the terminal is settled once
            // no further byte has come within the escape wait.
            Clock::time_point settle_at = last_byte_ + escape_wait_;
            if (now >= settle_at || pending_.size() > max_pending_bytes) {
                decode_pending(true);
                continue;
            }
            wait_until = std::min(wait_until, settle_at);
        }
        if (now >= deadline) return false;
        base::Result<bool> filled = fill(millis_until(now, wait_until));
        if (!filled) return filled.error();
        if (filled.value()) decode_pending(false);
    }
}

base::Result<Event> InputReader::read() {
    while (ready_.empty()) {
        base::Result<bool> got = poll(std::chrono::hours(24));
        if (!got) return got.error();
    }
    Event event = std::move(ready_.front());
    ready_.pop_front();
    return event;
}

}  // namespace tv::tui
