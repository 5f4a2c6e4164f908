// The rows the tool writes, as text on the wire and read back by the client's
// decoder.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <variant>

#include "feed/decode/decode.hpp"
#include "feed/decode/feed_json.hpp"

namespace tv::feed_tool {

namespace {

// `append_row_json` appends to its string, so each row is written into a fresh string for an exact
// comparison.
std::string row_json(const model::SymbolRow& row, feed::AbsentStyle absent) {
    std::string out;
    feed::append_row_json(out, row, absent);
    return out;
}

// Every member is set. The name holds quotes to check that they are escaped inside a row.
const model::SymbolRow full{.sym = "AAPL",
                            .name = "Apple \"Inc\"",
                            .last = 12.5,
                            .chg = -2.75,
                            .vol = 1500000,
                            .rvol = 1.8,
                            .float_ = 15000000000,
                            .gap = 0.5,
                            .hod = 13.25,
                            .hodc = 3,
                            .dvol = 18750000.5,
                            .mcap = 2.9e12,
                            .sector = "Technology",
                            .tc = 4200,
                            .vpm = 2500};
// Only the members that are written even in omit style are set. `hodc` takes a ten-digit value to
// check that it is written in full.
const model::SymbolRow sparse{
    .sym = "Z", .last = 1, .vol = 2, .hod = 1.5, .hodc = 4294967295, .dvol = 3, .tc = 4, .vpm = 5};

TEST(FeedJson, RowsAreWrittenInKeyOrderWithAbsentMembersNullOrLeftOut) {
    // Keys always come in the same order. 2.9e12 is written as 2.9e+12 and 15000000000 keeps every
    // digit.
    EXPECT_EQ(row_json(full, feed::AbsentStyle::null),
              R"({"sym":"AAPL","name":"Apple \"Inc\"","last":12.5,"chg":-2.75,"vol":1500000,"rvol":1.8,)"
              R"("float":15000000000,"gap":0.5,"hod":13.25,"hodc":3,"dvol":18750000.5,"mcap":2.9e+12,)"
              R"("sector":"Technology","tc":4200,"vpm":2500})");
    // Null style writes every key, giving each unset member null in its fixed place.
    EXPECT_EQ(row_json(sparse, feed::AbsentStyle::null),
              R"({"sym":"Z","name":null,"last":1,"chg":null,"vol":2,"rvol":null,"float":null,"gap":null,)"
              R"("hod":1.5,"hodc":4294967295,"dvol":3,"mcap":null,"sector":null,"tc":4,"vpm":5})");
    // Omit style drops the unset keys and keeps the relative order of the rest.
    EXPECT_EQ(row_json(sparse, feed::AbsentStyle::omit),
              R"({"sym":"Z","last":1,"vol":2,"hod":1.5,"hodc":4294967295,"dvol":3,"tc":4,"vpm":5})");
}

// NaN and the infinities have no JSON form. On the optional `chg` and `mcap` they are treated as
// absent, so they are null or left out. On the always-present `last` and `dvol` they are written
// as 0, even negative infinity.
TEST(FeedJson, WhatJsonCannotCarryIsWrittenAsAbsentOrZero) {
    model::SymbolRow row = sparse;
    row.chg = std::numeric_limits<double>::quiet_NaN();
    row.mcap = std::numeric_limits<double>::infinity();
    row.last = -std::numeric_limits<double>::infinity();
    row.dvol = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(row_json(row, feed::AbsentStyle::omit),
              R"({"sym":"Z","last":0,"vol":2,"hod":1.5,"hodc":4294967295,"dvol":0,"tc":4,"vpm":5})");
    EXPECT_EQ(row_json(row, feed::AbsentStyle::null),
              R"({"sym":"Z","name":null,"last":0,"chg":null,"vol":2,"rvol":null,"float":null,"gap":null,)"
              R"("hod":1.5,"hodc":4294967295,"dvol":0,"mcap":null,"sector":null,"tc":4,"vpm":5})");
}

TEST(FeedJson, StringsAreEscapedAsJsonRequires) {
    std::string out;
    // The input covers each kind of character: a quote, a backslash, the three short escapes, the
    // lowest and highest control bytes, DEL, and a non-ASCII letter.
    feed::append_json_string(out, "q\" b\\ n\n r\r t\t \x01 \x1f \x7f é");
    EXPECT_EQ(out, "\"q\\\" b\\\\ n\\n r\\r t\\t \\u0001 \\u001f \x7f é\"");
}

TEST(FeedJson, MessagesReadBackAsTheRowsWritten) {
    // Both styles must decode to the same rows, so null and an omitted key both read back as
    // absent.
    for (const feed::AbsentStyle absent : {feed::AbsentStyle::null, feed::AbsentStyle::omit}) {
        std::string text;
        feed::begin_rows_message(text, "snapshot");
        text += row_json(full, absent) + "," + row_json(sparse, absent);
        feed::end_rows_message(text);
        const feed::DecodeResult decoded = feed::decode_message(text);
        // On a rejection, the decoder's reason is printed before the test stops.
        ASSERT_TRUE(std::holds_alternative<feed::WsMessage>(decoded)) << std::get<feed::Rejection>(decoded).reason;
        // A full row and a sparse row in one snapshot must compare equal to the originals, member
        // by member.
        EXPECT_EQ(std::get<feed::WsMessage>(decoded), feed::WsMessage(feed::Snapshot{{full, sparse}}));
    }
    // The fixed ping text also decodes, to a Ping.
    EXPECT_EQ(std::get<feed::WsMessage>(feed::decode_message(feed::ping_json)), feed::WsMessage(feed::Ping{}));
}

}  // namespace

}  // namespace tv::feed_tool
