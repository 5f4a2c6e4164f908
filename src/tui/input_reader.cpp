#include "tui/input_reader.hpp"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "tui/input_decoder.hpp"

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

InputReader::InputReader(int fd) : fd_(fd) {}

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
// timeout. A signal ends the wait early without an error.
Result<bool> InputReader::fill(int timeout_ms) {
    pollfd p{fd_, POLLIN, 0};
    int n = ::poll(&p, 1, timeout_ms);
    if (n < 0) {
        if (errno == EINTR) return false;
        return os_error(errno);
    }
    if (n == 0) return false;
    char chunk[4096];
    ssize_t got = ::read(fd_, chunk, sizeof chunk);
    if (got < 0) {
        if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) return false;
        return os_error(errno);
    }
    if (got == 0) return Error{"end of terminal input"};
    pending_.append(chunk, static_cast<std::size_t>(got));
    last_byte_ = Clock::now();
    return true;
}

Result<bool> InputReader::poll(std::chrono::milliseconds limit) {
    const Clock::time_point deadline = Clock::now() + limit;
    for (;;) {
        if (!ready_.empty()) return true;
        Clock::time_point now = Clock::now();
        Clock::time_point wait_until = deadline;
        if (!pending_.empty()) {
            // An ESC or a sequence cut short by the terminal is settled once
            // no further byte has come within the escape wait.
            Clock::time_point settle_at = last_byte_ + escape_wait;
            if (now >= settle_at || pending_.size() > max_pending_bytes) {
                decode_pending(true);
                continue;
            }
            wait_until = std::min(wait_until, settle_at);
        }
        if (now >= deadline) return false;
        Result<bool> filled = fill(millis_until(now, wait_until));
        if (!filled) return filled.error();
        if (filled.value()) decode_pending(false);
    }
}

Result<Event> InputReader::read() {
    while (ready_.empty()) {
        Result<bool> got = poll(std::chrono::hours(24));
        if (!got) return got.error();
    }
    Event event = std::move(ready_.front());
    ready_.pop_front();
    return event;
}
