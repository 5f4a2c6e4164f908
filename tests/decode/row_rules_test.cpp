// Row-level rules: required and optional keys, types per key, repeated keys and
// the positional row form.
#include <gtest/gtest.h>

#include "decode_testing.hpp"

namespace tv::feed {

namespace {

// `name` labels failures. `members` are key and raw JSON value pairs, written into the row in this
// order.
struct RowCase {
    const char* name;
    JsonMembers members;
    // Empty when the row must decode; otherwise the whole rejection reason.
    std::string reason;
};

// Each row goes through a snapshot with the tag first and an update with the
// tag last, since rows seen before the tag are judged later.
void expect_rows(const std::vector<RowCase>& cases) {
    for (const RowCase& c : cases) {
        const std::string row = json_object(c.members);
        const std::string tag_first = feed_message("snapshot", {row});
        // Built by hand so that "symbols" comes before "type", the opposite of the order
        // feed_message writes.
        const std::string tag_last = "{\"symbols\":[" + row + "],\"type\":\"update\"}";
        const std::string want = c.reason.empty() ? "" : "rejected: " + c.reason;
        // An accepted row is summarised as the message kind and its row count, e.g. "snapshot 1".
        // A rejection must give the same reason in either tag order.
        EXPECT_EQ(outcome_of(tag_first), want.empty() ? "snapshot 1" : want) << c.name << "\n  row: " << row;
        EXPECT_EQ(outcome_of(tag_last), want.empty() ? "update 1" : want) << c.name << " (tag last)\n  row: " << row;
    }
}

// Const, so each case builds a changed copy from it.
const JsonMembers minimal = minimal_row_members();

// The key decides the type. "last" accepts the integer literal 12, while "vol" and "hodc" refuse
// 1500000.0 and 3.0. A required member may not be null, but optional ones may. "hodc" holds 0 to
// 4294967295, both ends included, and its string rejection names that range.
TEST(RowRules, TypesPerKey) {
    expect_rows({
        {"minimal row", minimal, ""},
        {"full row", full_row_members(), ""},
        {"vol with a fraction", with_member(minimal, "vol", "1500000.0"),
         "row 0: key \"vol\": expected an integer, found a number with a fraction"},
        {"vol with an exponent", with_member(minimal, "vol", "1e3"),
         "row 0: key \"vol\": expected an integer, found 1e3, a number with an exponent (counts are whole numbers "
         "written in digits)"},
        {"tc -0", with_member(minimal, "tc", "-0"), "row 0: key \"tc\": expected an integer, found -0"},
        {"vol in quotes", with_member(minimal, "vol", "\"100\""),
         "row 0: key \"vol\": expected an integer, found a string"},
        {"last in quotes", with_member(minimal, "last", "\"12.5\""),
         "row 0: key \"last\": expected a number, found a string"},
        {"last written 12", with_member(minimal, "last", "12"), ""},
        {"sym a number", with_member(minimal, "sym", "5"), "row 0: key \"sym\": expected a string, found a number"},
        {"name a number", with_member(minimal, "name", "5"), "row 0: key \"name\": expected a string, found a number"},
        {"chg a boolean", with_member(minimal, "chg", "true"),
         "row 0: key \"chg\": expected a number, found a boolean"},
        {"sector a boolean", with_member(minimal, "sector", "false"),
         "row 0: key \"sector\": expected a string, found a boolean"},
        {"name an object", with_member(minimal, "name", "{\"a\":[1]}"),
         "row 0: key \"name\": expected a string, found an object"},
        {"gap an array", with_member(minimal, "gap", "[1]"), "row 0: key \"gap\": expected a number, found an array"},
        {"required last null", with_member(minimal, "last", "null"),
         "row 0: key \"last\": expected a number, found null"},
        {"required sym null", with_member(minimal, "sym", "null"), "row 0: key \"sym\": expected a string, found null"},
        {"optional keys null", with_member(with_member(minimal, "name", "null"), "float", "null"), ""},
        {"hodc -1", with_member(minimal, "hodc", "-1"),
         "row 0: key \"hodc\": integer -1 is outside the range 0 to 4294967295"},
        {"hodc 4294967296", with_member(minimal, "hodc", "4294967296"),
         "row 0: key \"hodc\": integer 4294967296 is outside the range 0 to 4294967295"},
        {"hodc 4294967295", with_member(minimal, "hodc", "4294967295"), ""},
        {"hodc 0", with_member(minimal, "hodc", "0"), ""},
        {"hodc 3.0", with_member(minimal, "hodc", "3.0"),
         "row 0: key \"hodc\": expected an integer, found a number with a fraction"},
        {"hodc a string", with_member(minimal, "hodc", "\"3\""),
         "row 0: key \"hodc\": expected an integer from 0 to 4294967295, found a string"},
    });
}

// A repeated known key is rejected even when its first value is null. A repeated unknown key is
// accepted, so only known keys are checked for repeats.
TEST(RowRules, KeysPresentRepeatedAndIgnored) {
    JsonMembers sym_twice = minimal;
    sym_twice.emplace_back("sym", "\"MSFT\"");
    JsonMembers name_twice = with_member(minimal, "name", "null");
    name_twice.emplace_back("name", "\"Apple\"");
    JsonMembers extra_twice = with_member(minimal, "extra", "1");
    extra_twice.emplace_back("extra", "2");
    // Only one missing key is reported: with both dvol and hod gone the reason names hod, and an
    // empty object names sym. Keys are case-sensitive, so "SYM" does not supply sym.
    expect_rows({
        {"missing sym", without_member(minimal, "sym"), "row 0: missing key \"sym\""},
        {"missing vpm", without_member(minimal, "vpm"), "row 0: missing key \"vpm\""},
        {"missing hod and dvol", without_member(without_member(minimal, "dvol"), "hod"), "row 0: missing key \"hod\""},
        {"sym twice", sym_twice, "row 0: key \"sym\" occurs twice"},
        {"name twice, first null", name_twice, "row 0: key \"name\" occurs twice"},
        {"unknown key twice", extra_twice, ""},
        {"extra keys of any value", with_member(with_member(minimal, "beta", "[1,{\"x\":null}]"), "note", "\"hi\""),
         ""},
        {"keys differ by case", with_member(without_member(minimal, "sym"), "SYM", "\"A\""),
         "row 0: missing key \"sym\""},
        {"row an empty object", {}, "row 0: missing key \"sym\""},
    });
}

// Null optional members decode as absent, equal to minimal_row_value's empty members. The unknown
// keys "chg_pct" and "NAME" are ignored.
TEST(RowRules, AbsentIsDistinctFromZeroAndExtraKeysChangeNothing) {
    model::SymbolRow absent = minimal_row_value();
    const JsonMembers with_nulls = with_member(with_member(minimal, "name", "null"), "chg", "null");
    const JsonMembers with_extra = with_member(with_member(minimal, "chg_pct", "5"), "NAME", "\"x\"");
    EXPECT_EQ(decoded(feed_message("update", {json_object(with_nulls)})), WsMessage(Update{{absent}}));
    EXPECT_EQ(decoded(feed_message("update", {json_object(with_extra)})), WsMessage(Update{{absent}}));

    // An explicit 0, 0.0 or "" is a present value and must differ from absent, so this row is not
    // equal to `absent`.
    model::SymbolRow zeros = absent;
    zeros.chg = 0.0;
    zeros.float_ = 0;
    zeros.name = "";
    const JsonMembers with_zeros =
        with_member(with_member(with_member(minimal, "chg", "0"), "float", "0"), "name", "\"\"");
    EXPECT_EQ(decoded(feed_message("update", {json_object(with_zeros)})), WsMessage(Update{{zeros}}));
}

// Row indexes in reasons count from 0, so the bad row after 999 good ones is reported as row 999.
// Replacing it makes all 1000 rows decode; a bad row at index 4 in an update names row 4.
TEST(RowRules, OneBadRowRejectsTheWholeMessage) {
    std::vector<std::string> rows;
    for (int i = 0; i < 999; ++i) rows.push_back(minimal_row("S" + std::to_string(i)));
    rows.push_back(json_object(without_member(minimal, "sym")));
    EXPECT_EQ(outcome_of(feed_message("snapshot", rows)), "rejected: row 999: missing key \"sym\"");
    rows.back() = minimal_row("LAST");
    EXPECT_EQ(outcome_of(feed_message("snapshot", rows)), "snapshot 1000");
    rows[4] = json_object(with_member(minimal, "vol", "1500000.0"));
    EXPECT_EQ(outcome_of(feed_message("update", rows)),
              "rejected: row 4: key \"vol\": expected an integer, found a number with a fraction");
}

TEST(RowRules, RowsKeepTheirOrderAndRepeatedSymbols) {
    // Rows keep their order and duplicates: B appears twice and is not merged.
    const WsMessage message = decoded(feed_message("update", {full_row("B"), minimal_row("A"), full_row("B")}));
    EXPECT_EQ(message, WsMessage(Update{{full_row_value("B"), minimal_row_value("A"), full_row_value("B")}}));
}

TEST(RowRules, PositionalRows) {
    // A positional row is an array of exactly 15 values in fixed key order. The sparse form, with
    // nulls for the optional slots, equals the minimal row.
    const std::string full =
        R"(["AAPL","Apple Inc.",12.5,-2.75,1500000,1.8,15000000000,0.5,13.25,3,18750000.5,2.9e12,"Technology",4200,2500])";
    const std::string sparse =
        R"(["AAPL",null,12.5,null,1500000,null,null,null,13.25,3,18750000.5,null,null,4200,2500])";
    EXPECT_EQ(decoded("{\"type\":\"snapshot\",\"symbols\":[" + full + "," + sparse + "]}"),
              WsMessage(Snapshot{{full_row_value(), minimal_row_value()}}));
    // The message itself may be a two-element array of tag and rows, and positional and object
    // rows may be mixed in one list.
    EXPECT_EQ(decoded("[\"update\",[" + sparse + "," + minimal_row("B") + "]]"),
              WsMessage(Update{{minimal_row_value(), minimal_row_value("B")}}));

    const auto in_snapshot = [](const std::string& row) { return R"({"type":"snapshot","symbols":[)" + row + "]}"; };
    // Fourteen values are reported with the count found. Sixteen are reported only as "more than
    // 15", without a count.
    EXPECT_EQ(
        outcome_of(in_snapshot(R"(["AAPL",null,12.5,null,1500000,null,null,null,13.25,3,18750000.5,null,null,4200])")),
        "rejected: row 0: array has 14 values, expected 15");
    EXPECT_EQ(outcome_of(in_snapshot(
                  R"(["AAPL",null,12.5,null,1500000,null,null,null,13.25,3,18750000.5,null,null,4200,2500,{"x":1}])")),
              "rejected: row 0: array has more than 15 values");
    EXPECT_EQ(outcome_of(in_snapshot("[]")), "rejected: row 0: array has 0 values, expected 15");
    // Per-key checks still apply by position: slot 0 is checked as "sym" and slot 4 as "vol".
    EXPECT_EQ(outcome_of(in_snapshot(
                  R"([null,null,12.5,null,1500000,null,null,null,13.25,3,18750000.5,null,null,4200,2500])")),
              "rejected: row 0: key \"sym\": expected a string, found null");
    EXPECT_EQ(outcome_of(in_snapshot(
                  R"(["A",null,12.5,null,1500000.5,null,null,null,13.25,3,18750000.5,null,null,4200,2500])")),
              "rejected: row 0: key \"vol\": expected an integer, found a number with a fraction");
}

TEST(RowRules, TextsAreUnescaped) {
    const WsMessage message = decoded(
        R"({"type":"update","symbols":[{"sym":"BRK\/B","name":"\u00c4pfel \"AG\" \ud83d\ude00\\","last":1,"vol":1,"hod":1,"hodc":1,"dvol":1,"tc":1,"vpm":1}]})");
    const auto& row = std::get<Update>(message).symbols.at(0);
    EXPECT_EQ(row.sym, "BRK/B");
    EXPECT_EQ(row.name, "\xC3\x84pfel \"AG\" \xF0\x9F\x98\x80\\");
}

// Long escaped texts reach the handler in several parts; they must be joined.
TEST(RowRules, LongEscapedTextsAndKeysAreJoined) {
    std::string long_name;
    std::string escaped;
    // 3000 repeats give 18000 escaped bytes that unescape to 6000 UTF-8 bytes, long enough to
    // arrive in several parts.
    for (int i = 0; i < 3000; ++i) {
        long_name += "\xC3\xA9";
        escaped += "\\u00e9";
    }
    const std::string key = "\\u0073ym";  // "sym", escaped
    const JsonMembers members = with_member(without_member(minimal, "sym"), "name", "\"" + escaped + "\"");
    std::string row = json_object(members);
    // After the opening brace, this inserts the escaped "sym" key with the long value. It also
    // inserts a long escaped unknown key with value 1, which must be joined and then ignored.
    row.insert(1, "\"" + key + "\":\"" + escaped + "\",\"" + escaped + "\":1,");
    const WsMessage message = decoded(feed_message("snapshot", {row}));
    // Both sym and name are expected to hold the joined 6000-byte text.
    model::SymbolRow want = minimal_row_value(long_name);
    want.name = long_name;
    EXPECT_EQ(message, WsMessage(Snapshot{{want}}));
}

}  // namespace

}  // namespace tv::feed
