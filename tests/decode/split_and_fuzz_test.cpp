// Properties over many inputs: a message cut into parts, or streamed piece by
// piece, decodes as the whole, and random mutations of valid messages never
// crash the decoder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <random>
#include <vector>

#include "decode_testing.hpp"
#include "feed/decode/decode_parts.hpp"
#include "feed/decode/streamed_reader.hpp"
#include "feed/decode/usual_reader.hpp"

namespace tv::feed {

namespace {

// The decode outcome with the message itself, for comparing two decodes.
struct Decoded {
    std::string summary;
    std::optional<WsMessage> message;
    bool operator==(const Decoded&) const = default;
};

Decoded summarise(const DecodeResult& result) {
    Decoded d{outcome(result), std::nullopt};
    if (const auto* message = std::get_if<WsMessage>(&result)) d.message = *message;
    return d;
}

Decoded decode_in_two(std::string_view text, std::size_t cut) {
    const std::string_view parts[] = {text.substr(0, cut), text.substr(cut)};
    return summarise(decode_message_parts(parts));
}

const std::vector<std::string>& split_samples() {
    static const std::vector<std::string> samples = {
        feed_message("snapshot", {full_row("BRK.B"), minimal_row("X")}),
        R"( {"symbols":[["A\u00e9\"",null,-0,1.5e-3,-9223372036854775808,null,12345678901234567890,null,1.7976931348623157e308,4294967295,1e-400,null,"S",0,1]],"x":{"y":[true,false,null]},"type":"update"}  )",
        R"({"type":"ping","symbols":[{"sym":1}],"z":"\ud83d\ude00"})",
        R"({"type":"snapshot","symbols":[{"sym":"A","last":1,"vol":1.5,"hod":1,"hodc":1,"dvol":1,"tc":1,"vpm":1}]})",
        R"({"type":"update","symbols":[]} x)",
        R"(["snapshot",[]])",
        R"(["ping", 12])",
        "1234.5e6",
    };
    return samples;
}

// The message a streamed decode of `text` gives, in pieces of 1 to
// `most_piece` bytes, a staged snapshot read back into rows; empty when rejected.
std::optional<WsMessage> streamed(std::string_view text, std::size_t row_limit, std::size_t most_piece,
                                  std::mt19937& random, std::size_t* most_held = nullptr) {
    StreamedReader stream(row_limit);
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t piece = 1 + random() % most_piece;
        stream.append(text.substr(at, piece));
        at += piece;
        if (most_held != nullptr) *most_held = std::max(*most_held, stream.held_bytes());
    }
    StreamedMessage outcome = stream.finish();
    if (auto* staged = std::get_if<StagedSnapshot>(&outcome)) {
        std::vector<model::SymbolRow> rows(staged->rows.size());
        StagedRows::Reader reader(staged->rows);
        for (model::SymbolRow& row : rows) EXPECT_TRUE(reader.next(row));
        model::SymbolRow past_the_end;
        EXPECT_FALSE(reader.next(past_the_end));
        return Snapshot{std::move(rows)};
    }
    return summarise(std::get<DecodeResult>(outcome)).message;
}

TEST(SplitInput, EveryCutDecodesLikeTheWhole) {
    for (const std::string& text : split_samples()) {
        const Decoded whole = summarise(decode_message(text));
        for (std::size_t cut = 0; cut <= text.size(); ++cut)
            ASSERT_EQ(decode_in_two(text, cut).summary, whole.summary) << "cut at " << cut << " of " << text;
        for (std::size_t cut = 0; cut <= text.size(); ++cut)
            ASSERT_TRUE(decode_in_two(text, cut) == whole) << "cut at " << cut << " of " << text;
    }
}

TEST(SplitInput, ManySmallParts) {
    const std::string text = split_samples()[1];
    std::vector<std::string_view> bytes;
    for (std::size_t i = 0; i < text.size(); ++i) bytes.push_back(std::string_view(text).substr(i, 1));
    EXPECT_TRUE(summarise(decode_message_parts(bytes)) == summarise(decode_message(text)));
    EXPECT_EQ(outcome(decode_message_parts({})), outcome_of(""));
}

std::string mutate(std::string text, std::mt19937& random) {
    static const std::string alphabet = "{}[]\",:0123456789-+.eE \\untrfalsy\x01\xC3\xA9\xFF";
    const int edits = 1 + static_cast<int>(random() % 4);
    for (int e = 0; e < edits && !text.empty(); ++e) {
        const std::size_t at = random() % text.size();
        const std::size_t length = 1 + random() % std::min<std::size_t>(16, text.size() - at);
        switch (random() % 5) {
            case 0: text[at] = alphabet[random() % alphabet.size()]; break;
            case 1: text.insert(at, 1, alphabet[random() % alphabet.size()]); break;
            case 2: text.erase(at, length); break;
            case 3: text.insert(at, text.substr(at, length)); break;
            default: text[at] = static_cast<char>(random() % 256); break;
        }
    }
    return text;
}

TEST(Fuzz, MutatedMessagesDecodeOrRejectConsistently) {
    const std::vector<std::string> seeds = {
        feed_message("snapshot", {full_row("AAA"), minimal_row("BBB")}),
        "{\"symbols\":[" + full_row("C") + "],\"type\":\"update\",\"v\":[1,{\"a\":null}]}",
        R"(["update",[["A",null,1,null,2,null,null,null,3,4,5,null,null,6,7]]])",
        R"({"type":"ping","x":[1,2,{"y":"z"}]})",
    };
    std::mt19937 random(7);
    int accepted = 0;
    for (int i = 0; i < 20000; ++i) {
        const std::string text = mutate(seeds[i % seeds.size()], random);
        const Decoded once = summarise(decode_message(text));
        accepted += once.message.has_value();
        // Keeps no state: the same text gives the same outcome.
        ASSERT_TRUE(summarise(decode_message(text)) == once) << text;
        // Trailing whitespace changes nothing but byte offsets.
        const Decoded padded = summarise(decode_message(text + " \r\n"));
        ASSERT_EQ(padded.message, once.message) << text;
        // Nor does cutting the text anywhere (the parser may place a syntax
        // error at another byte of a cut literal, so reasons are not compared).
        const std::size_t cut = random() % (text.size() + 1);
        ASSERT_EQ(decode_in_two(text, cut).message, once.message) << "cut at " << cut << " of " << text;
    }
    // The mutations must leave some messages valid, or the test only shows rejections.
    EXPECT_GT(accepted, 300);
    EXPECT_LT(accepted, 19000);
}

// Streamed in pieces of any size, with rows left to the general decoder at
// any point (a small row limit hands over mid-message), every text gets the
// whole text's message or is rejected as it is.
TEST(StreamedInput, DecodesLikeTheWhole) {
    std::vector<std::string> texts = split_samples();
    const std::vector<std::string> seeds = {
        feed_message("snapshot", {full_row("AAA"), minimal_row("BBB"), full_row("CCC")}),
        "{\"symbols\":[" + full_row("C") + "," + minimal_row("D") + "],\"type\":\"snapshot\"}",
        feed_message("update", {minimal_row("E"), json_object(with_member(full_row_members("F"), "name", "null"))}),
        R"({"type":"snapshot","symbols":[["A",null,1,null,2,null,null,null,3,4,5,null,null,6,7]]})",
    };
    std::mt19937 random(5);
    for (int i = 0; i < 20000; ++i) texts.push_back(mutate(seeds[i % seeds.size()], random));
    for (const std::string& text : texts) {
        const std::optional<WsMessage> whole = summarise(decode_message(text)).message;
        const std::size_t row_limit = random() % 3 == 0 ? StreamedReader::default_row_limit : 1 + random() % 64;
        const std::size_t most_piece = 1 + random() % 48;
        ASSERT_EQ(streamed(text, row_limit, most_piece, random), whole)
            << text << "\n  row limit " << row_limit << ", pieces up to " << most_piece;
    }
}

// A large snapshot of the usual shape is held no more than a piece and a row
// at a time; one that turns unusual late (another key in a row, the tag last,
// a key of the message beside the rows) is handed over there and decoded as
// the whole would be.
TEST(StreamedInput, LargeSnapshotsAreHeldARowAtATime) {
    const std::string usual = test_support::market_message("snapshot", 3000, 0, 9);
    std::string tag_last = usual;
    tag_last.replace(0, std::string_view(R"({"type":"snapshot",)").size(), "{ ");
    tag_last.insert(tag_last.size() - 1, R"(, "type" : "snapshot" )");
    std::string extra_key = usual;
    extra_key.replace(extra_key.rfind(R"({"sym")"), 1, R"({"extra":[1,{"a":2}],)");
    std::string beside_rows = usual;
    beside_rows.insert(beside_rows.size() - 1, R"(,"seq":12)");
    std::string bad_late_row = usual;
    bad_late_row.replace(bad_late_row.rfind(R"("vol":)"), 6, R"("vol":"1")");
    std::mt19937 random(3);
    for (const std::string& text : {usual, tag_last, extra_key, beside_rows, bad_late_row}) {
        SCOPED_TRACE(text.substr(0, 40));
        const std::optional<WsMessage> whole = summarise(decode_message(text)).message;
        std::size_t most_held = 0;
        EXPECT_EQ(streamed(text, StreamedReader::default_row_limit, 4096, random, &most_held), whole);
        if (text == usual || text == tag_last) {
            EXPECT_LT(most_held, 16u * 1024);
        }
    }
    EXPECT_TRUE(summarise(decode_message(usual)).message.has_value());
    EXPECT_TRUE(summarise(decode_message(tag_last)).message.has_value());
    EXPECT_FALSE(summarise(decode_message(bad_late_row)).message.has_value());
}

// Rows read into the rows of an earlier message keep nothing of them: members
// a row lacks or sends as null end up absent, texts of any length replace the
// old ones, and the list takes the new message's length either way.
TEST(UsualReader, RowsReadIntoEarlierRowsKeepNothingOfThem) {
    const std::vector<std::string> messages = {
        feed_message("update", {full_row("AAA"), full_row("BBB"), full_row("CCC")}),
        feed_message("update", {minimal_row("DDD"), json_object(with_member(full_row_members("EEE"), "name", "null"))}),
        feed_message("snapshot",
                     {json_object(with_member(with_member(full_row_members("F"), "sector", "null"), "name",
                                              "\"a name much longer than any before it\"")),
                      json_object(without_member(full_row_members("G"), "chg")), full_row("H"), minimal_row("I")}),
        feed_message("update", {}),
        feed_message("update", {full_row("J")}),
    };
    std::vector<model::SymbolRow> rows = {full_row_value("OLD"), full_row_value("OLDER")};
    for (const std::string& text : messages) {
        SCOPED_TRACE(text);
        const DecodeResult fresh = decode_message(text);
        DecodeResult reusing = decode_message(text, std::move(rows));
        ASSERT_TRUE(std::holds_alternative<WsMessage>(fresh));
        ASSERT_TRUE(std::holds_alternative<WsMessage>(reusing));
        WsMessage& message = std::get<WsMessage>(reusing);
        ASSERT_TRUE(message == std::get<WsMessage>(fresh));
        rows = std::holds_alternative<Update>(message) ? std::move(std::get<Update>(message).symbols)
                                                       : std::move(std::get<Snapshot>(message).symbols);
    }
}

// The reader of the usual shape answers either nothing or what the general
// decoder answers: over mutated messages of that shape, and over members
// written with odd numbers, strings and spacing. Read into the rows of the
// message read before, it answers the same: no member of those rows remains.
TEST(UsualReader, AcceptsOnlyWhatTheGeneralDecoderAcceptsAndReadsItAlike) {
    const auto general = [](std::string_view text) { return summarise(decode_message_parts({&text, 1})); };
    int read = 0;
    std::vector<model::SymbolRow> rows_before;
    const auto check = [&](const std::string& text) {
        const std::optional<WsMessage> usual = read_usual_message(text);
        const std::optional<WsMessage> reusing = read_usual_message(text, std::vector(rows_before));
        ASSERT_EQ(reusing.has_value(), usual.has_value()) << text;
        if (!usual) return;
        ASSERT_TRUE(*reusing == *usual) << text;
        if (const auto* update = std::get_if<Update>(&*usual)) rows_before = update->symbols;
        if (const auto* snapshot = std::get_if<Snapshot>(&*usual)) rows_before = snapshot->symbols;
        ++read;
        const Decoded expected = general(text);
        ASSERT_TRUE(expected.message.has_value()) << text << "\n  general: " << expected.summary;
        ASSERT_TRUE(*usual == *expected.message) << text;
        // A -0 and a 0 compare equal: compare the signs too.
        const auto* rows = std::get_if<Update>(&*usual);
        const auto* expected_rows = std::get_if<Update>(&*expected.message);
        if (rows != nullptr && expected_rows != nullptr) {
            for (std::size_t i = 0; i < rows->symbols.size(); ++i)
                ASSERT_EQ(std::signbit(rows->symbols[i].last), std::signbit(expected_rows->symbols[i].last)) << text;
        }
    };
    const std::vector<std::string> seeds = {
        feed_message("snapshot", {full_row("AAA"), minimal_row("BBB")}),
        "{\"symbols\":[" + full_row("C") + "," + full_row("D") + "],\"type\":\"update\"}",
        R"({"type":"ping"})",
        feed_message("update", {json_object(with_member(full_row_members("\xC3\xA9\xE2\x82\xAC"), "name",
                                                        "\"\xF0\x9F\x98\x80 \xED\x9F\xBF\""))}),
    };
    std::mt19937 random(11);
    for (int i = 0; i < 20000; ++i) check(mutate(seeds[i % seeds.size()], random));
    const std::vector<std::string> numbers = {
        "0",
        "-0",
        "-0.0",
        "00",
        "01",
        "1.",
        "-",
        "+1",
        ".5",
        "1e",
        "1e+",
        "1E-2",
        "1e400",
        "1e-400",
        "-1e-400",
        "4294967295",
        "4294967296",
        "-1",
        "9223372036854775807",
        "9223372036854775808",
        "-9223372036854775808",
        "-9223372036854775809",
        "18446744073709551615",
        "18446744073709551616",
        "123456789012345678901234567890",
        "0.1e1",
        "1.7976931348623157e308",
        "2.2250738585072011e-308",
        "9007199254740993",
        "9007199254740993.0",
        "1.5 ",
        " 2",
        "3\n",
        "nul",
        "null",
        "true",
        "\"1\"",
        "1.0e-22",
        "1e22",
        "1e23",
        "123456789.123456789",
    };
    for (const std::string& number : numbers)
        for (const char* key : {"last", "chg", "vol", "float", "hodc"})
            check(feed_message("update", {json_object(with_member(full_row_members(), key, number))}));
    const std::vector<std::string> texts = {
        R"(A\u0042)",
        "\xC0\xAF",
        "\xED\xA0\x80",
        "\xF4\x90\x80\x80",
        "\xE2\x82",
        "a\x01",
        "",
        "\x7F",
        R"(\ud83d\ude00)",
        R"(\ud800)",
        R"(\udc00)",
        R"(\ud800\u0041)",
        R"(\ud83d\uDE00x)",
        R"(q\"\\)",
        R"(\/\b\f\n\r\t)",
        R"(\u00E9\u20ac)",
        R"(\x)",
        R"(\u12)",
        R"(\u0000)",
        "\\u00e9\xC3\xA9",
    };
    for (const std::string& text : texts) check(feed_message("update", {json_object(full_row_members(text))}));
    EXPECT_GT(read, 400);  // or the mutations only show refusals
}

}  // namespace

}  // namespace tv::feed
