#include "recording/line_reader.hpp"

#include <cerrno>
#include <cstring>
#include <optional>

namespace tv::feed_tool {

namespace {

constexpr std::size_t chunk = 1 << 16;

base::Error system_error(int errnum) { return base::Error{std::strerror(errnum)}; }

}  // namespace

void LineReader::Close::operator()(std::FILE* file) const {
    if (file != stdin) std::fclose(file);
}

base::Result<LineReader> LineReader::open(const std::string& path) {
    LineReader reader;
    reader.path_ = path;
    reader.file_.reset(path == "-" ? stdin : std::fopen(path.c_str(), "rb"));
    if (!reader.file_) return system_error(errno);
    return reader;
}

base::Result<std::optional<std::string_view>> LineReader::next() {
    std::size_t scanned = start_;
    for (;;) {
        const std::size_t end = buffer_.find('\n', scanned);
        if (end != std::string::npos || (at_end_ && start_ < buffer_.size())) {
            const std::size_t stop = end == std::string::npos ? buffer_.size() : end;
            std::string_view line(buffer_.data() + start_, stop - start_);
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            start_ = end == std::string::npos ? buffer_.size() : end + 1;
            ++line_number_;
            return std::optional<std::string_view>(line);
        }
        if (at_end_) return std::optional<std::string_view>();
        if (buffer_.size() - start_ > max_line) {
            return base::Error{"line " + std::to_string(line_number_ + 1) + " is longer than 512 MiB"};
        }
        // Keep the unfinished line, drop what was returned before it.
        buffer_.erase(0, start_);
        scanned = buffer_.size();
        start_ = 0;
        const std::size_t old_size = buffer_.size();
        buffer_.resize(old_size + chunk);
        const std::size_t got = std::fread(buffer_.data() + old_size, 1, chunk, file_.get());
        buffer_.resize(old_size + got);
        if (got < chunk) {
            if (std::ferror(file_.get())) return system_error(errno);
            at_end_ = true;
        }
    }
}

base::Result<void> LineReader::rewind() {
    if (std::fseek(file_.get(), 0, SEEK_SET) != 0) return system_error(errno);
    std::clearerr(file_.get());
    buffer_.clear();
    start_ = 0;
    at_end_ = false;
    line_number_ = 0;
    return {};
}

}  // namespace tv::feed_tool
