#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"

namespace tv::feed_tool {

// Reads a file one line at a time through a buffer of its own, so a file of
// any length is read in the memory of its longest line. Each read takes what
// is there, so lines from a pipe come as soon as they are written.
class LineReader {
public:
    // Longer lines are cut rather than a reason to hold gigabytes: a message
    // the client accepts (64 MiB), even written as an escaped string, stays
    // well below.
    static constexpr std::size_t max_line = std::size_t{512} << 20;

    // How long a line may grow, given its first bytes; a longer one is cut.
    using LineLimit = std::function<std::size_t(std::string_view start)>;

    // "-" reads standard input.
    static base::Result<LineReader> open(const std::string& path, LineLimit limit = {});

    LineReader(LineReader&& other) noexcept;
    LineReader& operator=(LineReader&& other) noexcept;
    ~LineReader();

    // The next line without its line feed (nor a carriage return before it),
    // valid until the next call; nothing at the end of the file. Of a line
    // over the limit only its start is returned, and `cut` tells.
    base::Result<std::optional<std::string_view>> next();

    // The number of the line `next` returned last, from 1.
    std::uint64_t line_number() const { return line_number_; }
    // Whether that line was over the limit, and its whole length in bytes.
    bool cut() const { return cut_; }
    std::uint64_t length() const { return length_; }
    // Whether that line ended the file without a line feed: written only in
    // part, when its writer was stopped.
    bool unterminated() const { return unterminated_; }

    // `stop` is asked when a signal interrupts a read: true ends that read
    // with an error rather than trying again.
    void stop_on_signal(std::function<bool()> stop) { stop_ = std::move(stop); }

    // Starts again from the first line; not for standard input.
    base::Result<void> rewind();

private:
    LineReader() = default;

    // Reads what is there; false at the end of the file.
    base::Result<bool> fill();

    std::string path_;
    int fd_ = -1;
    LineLimit limit_;
    std::function<bool()> stop_;
    std::string buffer_;
    std::size_t start_ = 0;  // where the next line starts in `buffer_`
    bool at_end_ = false;
    std::uint64_t line_number_ = 0;
    bool cut_ = false;
    std::uint64_t length_ = 0;
    bool unterminated_ = false;
};

}  // namespace tv::feed_tool
