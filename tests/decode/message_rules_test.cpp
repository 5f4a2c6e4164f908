// Message-level rules: framing, the tag, "symbols", ignored keys and the
// positional message form.
#include <gtest/gtest.h>

#include "decode_testing.hpp"

namespace tv::feed {

namespace {

// name labels the case in failure output. text is the whole message given to the decoder.
struct Case {
    const char* name;
    std::string text;
    // Exact outcome for accepted messages; for rejections the reason starts so.
    std::string expected;
};

// An accepted message must match exactly. For a rejection, the expected text is a prefix, so a
// case may leave out a byte position or detail. The prefix rule applies only to rejections, so
// "snapshot 1" never matches "snapshot 10".
void expect_outcomes(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        const std::string got = outcome_of(c.text);
        const bool prefix_ok = c.expected.starts_with("rejected: ") && got.starts_with(c.expected);
        EXPECT_TRUE(got == c.expected || prefix_ok)
            << c.name << "\n  text:     " << c.text << "\n  expected: " << c.expected << "\n  got:      " << got;
    }
}

// One valid minimal row, reused wherever a case needs well-formed rows.
const std::string row = minimal_row();

TEST(MessageRules, TagAndSymbols) {
    expect_outcomes({
        {"snapshot", "{\"type\":\"snapshot\",\"symbols\":[" + row + "]}", "snapshot 1"},
        {"update", "{\"type\":\"update\",\"symbols\":[" + row + "," + row + "]}", "update 2"},
        {"tag after symbols", "{\"symbols\":[" + row + "],\"type\":\"snapshot\"}", "snapshot 1"},
        {"tag between keys", "{\"a\":1,\"type\":\"update\",\"b\":[2],\"symbols\":[]}", "update 0"},
        {"empty snapshot", R"({"type":"snapshot","symbols":[]})", "snapshot 0"},
        {"empty update", R"({"type":"update","symbols":[]})", "update 0"},
        {"ping", R"({"type":"ping"})", "ping"},
        {"capitalised tag", R"({"type":"Snapshot","symbols":[]})", "rejected: unknown message type \"Snapshot\""},
        {"upper-case ping", R"({"type":"PING"})", "rejected: unknown message type \"PING\""},
        {"empty tag", R"({"type":"","symbols":[]})", "rejected: unknown message type \"\""},
        {"tag with a control character", R"({"type":"ping\n"})", "rejected: unknown message type \"ping\\u000a\""},
        {"tag not a string", R"({"type":1,"symbols":[]})", "rejected: key \"type\": expected a string, found a number"},
        {"tag null", R"({"type":null})", "rejected: key \"type\": expected a string, found null"},
        {"tag an array", R"({"type":["ping"]})", "rejected: key \"type\": expected a string, found an array"},
        {"missing type", R"({"symbols":[]})", "rejected: missing key \"type\""},
        {"empty object", "{}", "rejected: missing key \"type\""},
        {"type twice", R"({"type":"ping","type":"ping"})", "rejected: key \"type\" occurs twice"},
        {"type twice, different", R"({"type":"snapshot","symbols":[],"type":"update"})",
         "rejected: key \"type\" occurs twice"},
        {"Type is another key", R"({"Type":"ping"})", "rejected: missing key \"type\""},
        {"snapshot without symbols", R"({"type":"snapshot"})", "rejected: missing key \"symbols\""},
        {"update without symbols", R"({"type":"update","rows":[]})", "rejected: missing key \"symbols\""},
        {"symbols null", R"({"type":"snapshot","symbols":null})",
         "rejected: key \"symbols\": expected an array, found null"},
        {"symbols null before tag", R"({"symbols":null,"type":"snapshot"})",
         "rejected: key \"symbols\": expected an array, found null"},
        {"symbols an object", R"({"type":"update","symbols":{}})",
         "rejected: key \"symbols\": expected an array, found an object"},
        {"symbols twice", R"({"type":"update","symbols":[],"symbols":[]})", "rejected: key \"symbols\" occurs twice"},
        {"symbols twice before tag", R"({"symbols":[],"symbols":[],"type":"update"})",
         "rejected: key \"symbols\" occurs twice"},
        {"row error before the tag", "{\"symbols\":[" + row + ",5],\"type\":\"update\"}",
         "rejected: row 1: expected an object or an array, found a number"},
        {"other keys ignored", "{\"type\":\"snapshot\",\"v\":2,\"symbols\":[" + row + "],\"meta\":{\"a\":[1,{}]}}",
         "snapshot 1"},
    });
}

// After a ping tag, "symbols" is never checked, wherever it stands. An out-of-range number such as
// 1e400 is also accepted in an ignored value. The whole text must still be valid JSON and valid
// UTF-8.
TEST(MessageRules, PingIgnoresEveryOtherKey) {
    expect_outcomes({
        {"values of every kind",
         R"({"type":"ping","a":[1,{"b":null}],"c":{"d":[[]]},"e":null,"f":"x","g":true,"h":1e400})", "ping"},
        {"invalid symbols before the tag", R"({"symbols":[1,{"sym":5},null,{"sym":"A","sym":"B"}],"type":"ping"})",
         "ping"},
        {"invalid symbols after the tag", R"({"type":"ping","symbols":{"x":1}})", "ping"},
        {"symbols null", R"({"symbols":null,"type":"ping"})", "ping"},
        {"symbols twice", R"({"symbols":1,"type":"ping","symbols":[[1,2]]})", "ping"},
        {"valid rows", "{\"symbols\":[" + row + "],\"type\":\"ping\"}", "ping"},
        {"ignored values must still be JSON", R"({"type":"ping","x":[1,]})", "rejected: invalid JSON"},
        {"ignored strings must still be UTF-8", "{\"type\":\"ping\",\"x\":\"\xff\"}", "rejected: invalid JSON"},
    });
}

// Byte positions are zero-based. The ping text is 15 bytes, so a stray 'x' is at byte 15, and
// after two spaces the '}' is at 17. Only space, tab, CR and LF count as whitespace, so a form
// feed after the message is refused. The comment is reported at its '/' (byte 14), and a trailing
// comma at the closing bracket that follows it.
TEST(MessageRules, Framing) {
    const std::string ping = R"({"type":"ping"})";
    expect_outcomes({
        {"trailing whitespace", ping + " \n\t\r\n", "ping"},
        {"leading whitespace", " \r\n\t" + ping, "ping"},
        {"trailing character", ping + "x", "rejected: unexpected character after the message at byte 15"},
        {"trailing character after spaces", ping + "  }",
         "rejected: unexpected character after the message at byte 17"},
        {"two messages", ping + ping, "rejected: unexpected character after the message"},
        {"trailing NUL", ping + std::string(1, '\0'), "rejected: unexpected character after the message"},
        {"form feed is not whitespace", ping + "\f", "rejected: unexpected character after the message"},
        {"empty text", "", "rejected: invalid JSON"},
        {"only whitespace", "  \n", "rejected: invalid JSON"},
        {"cut short", R"({"type":"ping")", "rejected: invalid JSON"},
        {"comment", R"({"type":"ping"/*x*/})", "rejected: invalid JSON at byte 14: a comment (JSON has none)"},
        {"trailing comma", R"({"type":"ping",})", "rejected: invalid JSON at byte 15: a comma before \"}\""},
        {"trailing comma in an array", R"({"type":"ping","x":[1, ]})",
         "rejected: invalid JSON at byte 23: a comma before \"]\""},
        {"single quotes", R"({'type':'ping'})",
         "rejected: invalid JSON at byte 1: single quotes (JSON strings use \")"},
        {"NaN", R"({"type":"ping","x":NaN})", "rejected: invalid JSON at byte 19: NaN is not JSON"},
        {"Infinity", R"({"type":"ping","x":-Infinity})", "rejected: invalid JSON at byte 20: Infinity is not JSON"},
        {"lone surrogate", R"({"type":"ping","x":"\ud800"})", "rejected: invalid JSON"},
        {"raw control character", "{\"type\":\"ping\",\"x\":\"a\tb\"}",
         "rejected: invalid JSON at byte 21: a control character inside a string"},
        {"byte order mark", "\xEF\xBB\xBF" + ping,
         "rejected: invalid JSON at byte 0: a byte-order mark before the JSON"},
        {"string at the top", R"("snapshot")", "rejected: message: expected an object or an array, found a string"},
        {"number at the top", "42", "rejected: message: expected an object or an array, found a number"},
        {"null at the top", "null", "rejected: message: expected an object or an array, found null"},
        {"boolean at the top", "true", "rejected: message: expected an object or an array, found a boolean"},
    });
}

// Nesting of `depth` containers in all, the message object counting as one.
std::string ping_nested(std::size_t depth) {
    // The outer object is one level, so depth - 1 brackets are nested inside it. For example,
    // depth 3 gives {"type":"ping","x":[[]]}. depth must be at least 1, since depth - 1 is
    // computed on an unsigned size.
    return R"({"type":"ping","x":)" + std::string(depth - 1, '[') + std::string(depth - 1, ']') + "}";
}

TEST(MessageRules, NestingDepth) {
    // 127 levels are accepted and 128 refused. A far deeper text must still come back as a
    // rejection.
    EXPECT_EQ(outcome_of(ping_nested(127)), "ping");
    EXPECT_TRUE(outcome_of(ping_nested(128)).starts_with("rejected: invalid JSON")) << outcome_of(ping_nested(128));
    EXPECT_TRUE(outcome_of(ping_nested(100000)).starts_with("rejected: invalid JSON"));
    // Depth counts objects and arrays alike, wherever they are.
    std::string objects = R"({"type":"ping","x":)";
    // 126 containers alternate: even i opens an object with key "k", odd i opens an array. With
    // the message object this makes 127 levels, exactly the limit.
    for (int i = 0; i < 126; ++i) objects += i % 2 ? "[" : "{\"k\":";
    // The containers are closed in reverse order of i, so each closer matches its opener's parity.
    // The final "}" closes the message.
    for (int i = 125; i >= 0; --i) objects += i % 2 ? "]" : "}";
    EXPECT_EQ(outcome_of(objects + "}"), "ping");
}

// The array form takes the tag first, then the row list for snapshot and update. "ping" must stand
// alone, and each wrong length or element kind has its own reason.
TEST(MessageRules, PositionalMessages) {
    expect_outcomes({
        {"empty snapshot", R"(["snapshot",[]])", "snapshot 0"},
        {"update with rows", "[\"update\",[" + row + "," + row + "]]", "update 2"},
        {"ping", R"(["ping"])", "ping"},
        {"ping with whitespace", " [ \"ping\" ] ", "ping"},
        {"ping with a second element", R"(["ping",[]])", "rejected: message array: \"ping\" takes no further value"},
        {"ping with null", R"(["ping",null])", "rejected: message array: \"ping\" takes no further value"},
        {"empty array", "[]", "rejected: empty message array"},
        {"snapshot without rows", R"(["snapshot"])", "rejected: message array: missing the row list"},
        {"three elements", R"(["update",[],[]])", "rejected: message array: more than the type and the row list"},
        {"capitalised tag", R"(["Ping"])", "rejected: unknown message type \"Ping\""},
        {"tag not first", R"([[],"snapshot"])",
         "rejected: message array: expected the type string first, found an array"},
        {"tag a number", "[1]", "rejected: message array: expected the type string first, found a number"},
        {"row list null", R"(["update",null])", "rejected: message array: expected the row list, found null"},
        {"row list an object", R"(["update",{}])", "rejected: message array: expected the row list, found an object"},
        {"bad row", R"(["update",[true]])", "rejected: row 0: expected an object or an array, found a boolean"},
    });
}

// Tag first, tag last and the array form must yield equal messages, and the full row must decode
// every optional field.
TEST(MessageRules, KeyOrderDoesNotChangeTheMessage) {
    const std::string rows = "[" + full_row("A") + "," + minimal_row("B") + "]";
    const WsMessage tag_first = decoded("{\"type\":\"update\",\"symbols\":" + rows + "}");
    const WsMessage tag_last = decoded("{\"symbols\":" + rows + ",\"type\":\"update\"}");
    const WsMessage positional = decoded("[\"update\"," + rows + "]");
    EXPECT_EQ(tag_first, WsMessage(Update{{full_row_value("A"), minimal_row_value("B")}}));
    EXPECT_EQ(tag_last, tag_first);
    EXPECT_EQ(positional, tag_first);
}

}  // namespace

}  // namespace tv::feed
