/*
 * Reads recordings through LineReader, parsing each line with parse_recording_line and prefixing
 * errors with the file name and line number. RecordingReader::next skips blank lines and dropped
 * messages, makes sure arrival times never go back, and ends the recording at an unparseable last
 * line that has no line feed. check_recording calls next to the end to count messages and take the
 * first and last times.
 */
#include "recording/recording_reader.hpp"

namespace tv::feed_tool {

std::optional<std::string> arrival_out_of_order(std::optional<std::int64_t> previous_at_us, std::int64_t at_us) {
    // Equal times pass, and the first line, with no previous time, always passes.
    if (previous_at_us && at_us < *previous_at_us) return "\"at\" is earlier than on the line before";
    return std::nullopt;
}

base::Result<RecordingReader> RecordingReader::open(const std::string& path) {
    auto lines = LineReader::open(path);
    if (!lines) return base::Error{"cannot read " + path + ": " + lines.error().message};
    return RecordingReader(path, std::move(lines.value()));
}

base::Error RecordingReader::error_here(const std::string& reason) const {
    // line_number() is that of the line LineReader returned last, so it names the line being
    // checked; blank lines are counted too.
    return base::Error{path_ + ":" + std::to_string(lines_.line_number()) + ": " + reason};
}

base::Result<std::optional<RecordedMessage>> RecordingReader::next() {
    for (;;) {
        auto line = lines_.next();
        if (!line) return base::Error{"cannot read " + path_ + ": " + line.error().message};
        if (!line.value()) return std::optional<RecordedMessage>();
        // LineReader is opened with its default limit, max_line (512 MiB), so a cut line is
        // reported rather than parsed in part.
        if (lines_.cut()) return error_here("the line is longer than 512 MiB");
        if (line.value()->find_first_not_of(" \t") == std::string_view::npos) continue;
        auto message = parse_recording_line(*line.value());
        // Only a failing line without a line feed ends the recording quietly; a failing line with
        // one, or an unterminated line that parses, is handled as usual.
        if (!message && lines_.unterminated()) {
            cut_line_ = error_here(message.error().message).message;
            return std::optional<RecordedMessage>();
        }
        if (!message) return error_here(message.error().message);
        // The order check and previous_at_us_ include dropped lines, so their times must keep
        // order too.
        if (auto disorder = arrival_out_of_order(previous_at_us_, message.value().at_us)) return error_here(*disorder);
        previous_at_us_ = message.value().at_us;
        // What the recorder could not keep cannot be sent again.
        if (message.value().dropped) continue;
        return std::optional<RecordedMessage>(std::move(message.value()));
    }
}

base::Result<void> RecordingReader::rewind() {
    previous_at_us_.reset();
    cut_line_.clear();
    if (auto rewound = lines_.rewind(); !rewound)
        return base::Error{"cannot read " + path_ + ": " + rewound.error().message};
    return {};
}

base::Result<RecordingSummary> check_recording(const std::string& path) {
    auto reader = RecordingReader::open(path);
    if (!reader) return reader.error();
    RecordingSummary summary;
    for (;;) {
        auto message = reader.value().next();
        if (!message) return message.error();
        if (!message.value()) break;
        // first_at_us and last_at_us come only from messages next returns, never from dropped
        // lines.
        if (summary.messages == 0) summary.first_at_us = message.value()->at_us;
        summary.last_at_us = message.value()->at_us;
        ++summary.messages;
    }
    summary.cut_line = reader.value().cut_line();
    // Checked after reading, so a file of only blank or dropped lines is refused too.
    if (summary.messages == 0) return base::Error{path + ": no message to replay"};
    return summary;
}

}  // namespace tv::feed_tool
