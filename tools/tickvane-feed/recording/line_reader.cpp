#include "recording/line_reader.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>

namespace tv::feed_tool {

namespace {

constexpr std::size_t chunk = 1 << 16;
// What is kept of a line over the limit.
constexpr std::size_t cut_start = 4096;
// From this length on, a line is given room up to its limit.
constexpr std::size_t long_line = std::size_t{1} << 20;

base::Error system_error(int errnum) { return base::Error{std::strerror(errnum)}; }

}  // namespace

base::Result<LineReader> LineReader::open(const std::string& path, LineLimit limit) {
    LineReader reader;
    reader.path_ = path;
    reader.limit_ = limit ? std::move(limit) : [](std::string_view) { return max_line; };
    reader.fd_ = path == "-" ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (reader.fd_ < 0) return system_error(errno);
    return reader;
}

LineReader::LineReader(LineReader&& other) noexcept { *this = std::move(other); }

LineReader& LineReader::operator=(LineReader&& other) noexcept {
    if (this == &other) return *this;
    if (fd_ > STDIN_FILENO) ::close(fd_);
    path_ = std::move(other.path_);
    fd_ = std::exchange(other.fd_, -1);
    limit_ = std::move(other.limit_);
    stop_ = std::move(other.stop_);
    buffer_ = std::move(other.buffer_);
    start_ = other.start_;
    at_end_ = other.at_end_;
    line_number_ = other.line_number_;
    cut_ = other.cut_;
    length_ = other.length_;
    unterminated_ = other.unterminated_;
    return *this;
}

LineReader::~LineReader() {
    if (fd_ > STDIN_FILENO) ::close(fd_);
}

base::Result<bool> LineReader::fill() {
    const std::size_t old_size = buffer_.size();
    buffer_.resize(old_size + chunk);
    ssize_t got;
    do {
        got = ::read(fd_, buffer_.data() + old_size, chunk);
    } while (got < 0 && errno == EINTR && !(stop_ && stop_()));
    if (got < 0) {
        const int read_errno = errno;
        buffer_.resize(old_size);
        return system_error(read_errno);
    }
    buffer_.resize(old_size + static_cast<std::size_t>(got));
    return got > 0;
}

base::Result<std::optional<std::string_view>> LineReader::next() {
    std::size_t scanned = start_;
    cut_ = false;
    std::uint64_t dropped = 0;  // bytes of a cut line no longer held
    for (;;) {
        const std::size_t end = buffer_.find('\n', scanned);
        if (end != std::string::npos || (at_end_ && (start_ < buffer_.size() || dropped > 0))) {
            const std::size_t stop = end == std::string::npos ? buffer_.size() : end;
            std::string_view line(buffer_.data() + start_, stop - start_);
            length_ = dropped + line.size();
            if (cut_) line = line.substr(0, cut_start);
            if (!line.empty() && line.back() == '\r' && !cut_) line.remove_suffix(1);
            unterminated_ = end == std::string::npos;
            start_ = end == std::string::npos ? buffer_.size() : end + 1;
            ++line_number_;
            return std::optional<std::string_view>(line);
        }
        if (at_end_) return std::optional<std::string_view>();
        const std::size_t held = buffer_.size() - start_;
        const std::size_t limit =
            cut_ ? 0 : std::max(cut_start, limit_(std::string_view(buffer_.data() + start_, held)));
        // A long line gets the room it may need at once, rather than through
        // a chain of doublings that would each hold a copy for a moment.
        if (!cut_ && held >= long_line && buffer_.capacity() < limit + chunk) buffer_.reserve(limit + chunk);
        if (cut_ || held > limit) {
            // Over the limit: keep the line's start, count the rest as it passes.
            if (!cut_) {
                cut_ = true;
                dropped = held - cut_start;
            } else {
                dropped += held - cut_start;
            }
            buffer_.resize(start_ + cut_start);
        }
        // Keep the unfinished line, drop what was returned before it.
        buffer_.erase(0, start_);
        scanned = buffer_.size();
        start_ = 0;
        auto more = fill();
        if (!more) return more.error();
        if (!more.value()) at_end_ = true;
    }
}

base::Result<void> LineReader::rewind() {
    if (::lseek(fd_, 0, SEEK_SET) < 0) return system_error(errno);
    buffer_.clear();
    start_ = 0;
    at_end_ = false;
    line_number_ = 0;
    cut_ = false;
    unterminated_ = false;
    return {};
}

}  // namespace tv::feed_tool
