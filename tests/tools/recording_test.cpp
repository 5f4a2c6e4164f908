// The recording format: one message per line with its arrival time, read
// back exactly as received; and the streaming of a recording file.
#include <gtest/gtest.h>

#include "recording/line_reader.hpp"
#include "recording/recording.hpp"
#include "recording/recording_reader.hpp"
#include "support/temp_dir.hpp"

namespace tv::feed_tool {

namespace {

// The arrival time shared by these tests; at_text is its formatted form, which the ArrivalTimes
// test confirms with format_arrival.
constexpr std::int64_t at_us = 1748874601250000;  // 2025-06-02T14:30:01.250Z
constexpr const char* at_text = "2025-06-02T14:30:01.250Z";

// recording_line writes a text verbatim under "message" only when the text is one JSON value with
// nothing around it; texts with whitespace at the edges, a carriage return inside, two values, a
// trailing comma or no JSON at all go under "text" as a JSON string, and each must read back
// unchanged.
TEST(Recording, EveryTextReadsBackExactlyAndJsonStaysReadable) {
    struct Case {
        std::string text;
        bool as_value;  // kept as a JSON value rather than a string
    };
    const Case cases[] = {
        {R"({"type":"ping"})", true},
        {R"({"type":"update","symbols":[{"sym":"A\"B\\C\u00e9","last":1.50,"vol":-0}]})", true},
        {R"([ "ping" ])", true},
        {"12", true},
        {" {\"type\":\"ping\"}", false},
        {"{\"type\":\"ping\"}\n", false},
        {"{\"type\":\r\"ping\"}", false},
        {"not json", false},
        {R"({"a":1}{"b":2})", false},
        {R"({"type":"ping",})", false},
        {"", false},
        {"tab\there, control \x01, quote \", backslash \\, caf\xc3\xa9", false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.text);
        const std::string line = recording_line(at_us, test.text);
        // A raw newline would split one message over two lines, so a newline inside a text must be
        // escaped in the line.
        EXPECT_EQ(line.find('\n'), std::string::npos);
        const std::string lead =
            std::string(R"({"at":")") + at_text + (test.as_value ? R"(","message":)" : R"(","text":)");
        EXPECT_EQ(line.substr(0, lead.size()), lead);
        if (test.as_value) {
            // The verbatim form is compared exactly; for the string form, only the round trip at
            // the read below proves the escaping.
            EXPECT_EQ(line, lead + test.text + "}");
        }
        auto read = parse_recording_line(line);
        ASSERT_TRUE(read) << read.error().message;
        EXPECT_EQ(read.value().text, test.text);
        EXPECT_EQ(read.value().at_us, at_us);
        // Every line recording_line writes must also count as a recording line.
        EXPECT_TRUE(is_recording_line(line));
    }
}

TEST(Recording, HandWrittenLinesAreRead) {
    // Spaces, another key order and a time without a fraction are fine.
    auto read = parse_recording_line(R"(  { "message" : {"type": "ping"} , "at" : "2025-06-02T14:30:01Z" } )");
    // Spaces, key order and a missing fraction are all accepted here.
    ASSERT_TRUE(read) << read.error().message;
    // The message text is the value's span as it appears in the line, keeping its inner space
    // rather than being re-serialised.
    EXPECT_EQ(read.value().text, R"({"type": "ping"})");
    // The time has no ".250" fraction, so it reads as at_us less 250000 µs.
    EXPECT_EQ(read.value().at_us, at_us - 250000);
}

// Each malformed line must be refused with an error that starts with the listed reason; the reason
// for a missing "at" also shows an example time.
TEST(Recording, MalformedLinesSayWhatIsWrong) {
    const std::string at = std::string(R"("at":")") + at_text + "\"";
    const std::pair<std::string, std::string> cases[] = {
        {"not json", "not a JSON object"},
        {R"(["ping"])", "not a JSON object"},
        {"{" + at + "}", "no \"message\" or \"text\""},
        {R"({"message":{}})", "no \"at\" with the arrival time, such as \"2025-06-02T14:30:01.250Z\""},
        {"{" + at + R"(,"message":{"type":}})", "\"message\" is not valid JSON"},
        {"{" + at + R"(,"message":{"type":"ping")", "the value of \"message\" does not end"},
        {"{" + at + R"(,"message":{"type":"ping"})", "expected ',' or '}' after the value of \"message\""},
        {"{" + at + R"(,"message":1} x)", "something follows the object"},
        {"{" + at + R"(,"message":1,"text":"x"})", "both \"message\" and \"text\" are given"},
        {"{" + at + "," + at + R"(,"message":1})", "\"at\" is given twice"},
        {"{" + at + R"(,"msg":1})", "unknown key \"msg\""},
        {"{" + at + R"(,"text":5})", "\"text\" is not a JSON string"},
        {"{" + at + R"( "message":1})", "expected ',' or '}' after the value of \"at\""},
        {R"({"at":1,"message":1})", "\"at\" is not a time"},
        {R"({"at":"yesterday","message":1})", "\"at\" is not a time"},
    };
    for (const auto& [line, reason] : cases) {
        SCOPED_TRACE(line);
        auto read = parse_recording_line(line);
        ASSERT_FALSE(read);
        // A result of 0 from find means the error starts with the reason; anything may follow it.
        EXPECT_EQ(read.error().message.find(reason), 0u) << read.error().message;
    }
}

// Fractions of one to nine digits are accepted and cut to microseconds (".250999999" gives +999
// µs); a leap day in a year without one, hour 24, minute 60, an empty or ten-digit fraction, no
// "Z", a space separator and a one-digit month are refused.
TEST(Recording, ArrivalTimes) {
    const std::pair<const char*, std::optional<std::int64_t>> cases[] = {
        {"1970-01-01T00:00:00Z", 0},
        {"2025-06-02T14:30:01.250Z", at_us},
        {"2025-06-02T14:30:01.25Z", at_us},
        {"2025-06-02T14:30:01.250999999Z", at_us + 999},  // kept to the microsecond
        {"2024-02-29T23:59:59.999999Z", 1709251199999999},
        {"2023-02-29T00:00:00Z", std::nullopt},
        {"2025-06-02T24:00:00Z", std::nullopt},
        {"2025-06-02T14:60:00Z", std::nullopt},
        {"2025-06-02T14:30:01.Z", std::nullopt},
        {"2025-06-02T14:30:01.1234567890Z", std::nullopt},
        {"2025-06-02T14:30:01", std::nullopt},
        {"2025-06-02 14:30:01Z", std::nullopt},
        {"2025-6-02T14:30:01Z", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(parse_arrival(text), expected);
    }
    // Formatting keeps three fraction digits and cuts rather than rounds: adding 999 µs still
    // prints ".250".
    EXPECT_EQ(format_arrival(at_us + 999), at_text);
    // The epoch prints with a ".000" fraction, so formatted times keep one width.
    EXPECT_EQ(format_arrival(0), "1970-01-01T00:00:00.000Z");
}

// A feed message, even one with an "at" key, lacks the recording line shape, so these must not be
// taken as recording lines.
TEST(Recording, FeedMessagesAreNotRecordingLines) {
    for (const char* line : {R"({"type":"ping","at":"x"})", R"({"type":"ping"})", R"(["ping"])", "{}", "not json"}) {
        EXPECT_FALSE(is_recording_line(line)) << line;
    }
}

TEST(LineReader, ReadsLinesAcrossItsBufferWithAnyEnding) {
    const std::string long_line(200'000, 'x');  // several reads long
    const test_support::TempDir dir;
    // Three line endings are mixed: CRLF after "one", a bare LF for the empty line and the long
    // one, and none after the last line.
    auto reader = LineReader::open(dir.write("lines.txt", "one\r\n\n" + long_line + "\nlast without a newline"));
    ASSERT_TRUE(reader);
    std::vector<std::string> lines;
    for (;;) {
        auto line = reader.value().next();
        ASSERT_TRUE(line);
        // next() gives an error, a line, or an empty optional at the end of the file; the empty
        // optional ends the loop.
        if (!line.value()) break;
        lines.emplace_back(*line.value());
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"one", "", long_line, "last without a newline"}));
    // Four lines were read, so the count is 4, the last line being counted without its newline.
    EXPECT_EQ(reader.value().line_number(), 4u);
    // After rewinding, reading starts again from the first line.
    ASSERT_TRUE(reader.value().rewind());
    EXPECT_EQ(*reader.value().next().value(), "one");
}

// check_recording stops at the first problem and names the file, and the line where there is one;
// blank lines count toward line numbers, and dropped lines and blank lines alone leave nothing to
// replay.
TEST(RecordingReader, NamesTheFileAndLineOfTheFirstProblem) {
    const std::string first = recording_line(at_us, R"({"type":"ping"})");
    const std::string earlier = recording_line(at_us - 1000, R"({"type":"ping"})");
    const std::pair<std::string, std::string> cases[] = {
        {first + "\n\n" + first + "\nnot json\n", ":4: not a JSON object"},
        {first + "\n" + earlier + "\n", ":2: \"at\" is earlier than on the line before"},
        {"", ": no message to replay"},
        {"\n  \n", ": no message to replay"},
        // What the recorder could not keep is passed over.
        {dropped_line(at_us, "a binary message, not valid UTF-8 at byte 0") + "\n", ": no message to replay"},
    };
    const test_support::TempDir dir;
    for (const auto& [content, reason] : cases) {
        SCOPED_TRACE(content);
        const std::string path = dir.write("recording.jsonl", content);
        auto summary = check_recording(path);
        ASSERT_FALSE(summary);
        EXPECT_EQ(summary.error().message, path + reason);
    }
    // A file that cannot be opened is reported with the system's reason.
    auto missing = check_recording("/nonexistent/recording");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().message, "cannot read /nonexistent/recording: No such file or directory");

    // The dropped line in the middle is passed over: two messages are counted, and their span runs
    // from the first at at_us to the last 2,000,000 µs later.
    auto summary = check_recording(dir.write("good.jsonl", first + "\n" + dropped_line(at_us + 1'000'000, "too long") +
                                                               "\n" + recording_line(at_us + 2'000'000, "x") + "\n"));
    ASSERT_TRUE(summary) << summary.error().message;
    EXPECT_EQ(summary.value().messages, 2u);
    EXPECT_EQ(summary.value().last_at_us - summary.value().first_at_us, 2'000'000);
}

}  // namespace

}  // namespace tv::feed_tool
