#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"

namespace tv::feed_tool {

// Reads a file one line at a time through a buffer of its own, so a file of
// any length is read in the memory of its longest line.
class LineReader {
public:
    // Longer lines are an error rather than a reason to hold gigabytes: a
    // message the client accepts (64 MiB), even written as an escaped string,
    // stays well below.
    static constexpr std::size_t max_line = std::size_t{512} << 20;

    // "-" reads standard input.
    static base::Result<LineReader> open(const std::string& path);

    // The next line without its line feed (nor a carriage return before it),
    // valid until the next call; nothing at the end of the file.
    base::Result<std::optional<std::string_view>> next();

    // The number of the line `next` returned last, from 1.
    std::uint64_t line_number() const { return line_number_; }

    // Starts again from the first line; not for standard input.
    base::Result<void> rewind();

private:
    struct Close {
        void operator()(std::FILE* file) const;
    };

    std::string path_;
    std::unique_ptr<std::FILE, Close> file_;
    std::string buffer_;
    std::size_t start_ = 0;  // where the next line starts in `buffer_`
    bool at_end_ = false;
    std::uint64_t line_number_ = 0;
};

}  // namespace tv::feed_tool
