// Playing a recording back: the state a late client starts from, and when
// each message is due.
#include <gtest/gtest.h>

#include <variant>

#include "feed/decode/decode.hpp"
#include "feed/decode/feed_json.hpp"
#include "recording/recording.hpp"
#include "server/replay.hpp"
#include "tool_testing.hpp"

namespace tv::feed_tool {

namespace {

using namespace std::chrono_literals;

// The symbol and price of each row of the state's snapshot; none without one.
SymbolPrices snapshot_rows(const FeedMessage& text) { return text ? snapshot_prices(*text) : SymbolPrices{}; }

// The state starts empty and stays so through a ping and non-JSON; then it follows the client: an
// update merges rows, a rejected snapshot changes nothing, and a valid snapshot replaces every
// row.
TEST(ReplayState, HoldsWhatAClientHoldsAfterTheMessagesSoFar) {
    ReplayState state;
    EXPECT_EQ(state.snapshot(), nullptr) << "nothing to start from yet";
    state.apply(R"({"type":"ping"})");
    state.apply("not json");
    EXPECT_EQ(state.snapshot(), nullptr);

    state.apply(feed_message("snapshot", {feed_row("S1", 1), feed_row("S2", 2)}));
    // S3 appears twice in one update; the later row, 3.5, is the one kept.
    state.apply(feed_message("update", {feed_row("S2", 2.5), feed_row("S3", 3), feed_row("S3", 3.5)}));
    EXPECT_EQ(snapshot_rows(state.snapshot()), (SymbolPrices{{"S1", 1}, {"S2", 2.5}, {"S3", 3.5}}));

    // A rejected message changes nothing, as in the client.
    state.apply(feed_message("snapshot", {feed_row("S4", 4), R"({"sym":"BAD"})"}));
    EXPECT_EQ(snapshot_rows(state.snapshot()), (SymbolPrices{{"S1", 1}, {"S2", 2.5}, {"S3", 3.5}}));

    // A new snapshot replaces the rows rather than merging with them: S1 to S3 are gone.
    state.apply(feed_message("snapshot", {feed_row("S4", 4)}));
    EXPECT_EQ(snapshot_rows(state.snapshot()), (SymbolPrices{{"S4", 4}}));
    state.apply(feed_message("snapshot", {}));
    EXPECT_EQ(snapshot_rows(state.snapshot()), SymbolPrices{}) << "an empty snapshot empties the rows";
}

// An update with extreme values (INT64_MIN, the largest double, -0.0, 0.1 + 0.2, escapes in
// strings) and a row with absent members is applied to an empty state; its snapshot must decode to
// the same two rows exactly, so no number loses precision and no absent member gains a value.
TEST(ReplayState, SnapshotCarriesEveryMemberExactly) {
    model::SymbolRow full{.sym = "A\"B\\é",
                          .name = "Name\n\x01",
                          .last = 0.1 + 0.2,
                          .chg = -1e-300,
                          .vol = INT64_MIN,
                          .rvol = 1.7976931348623157e308,
                          .float_ = INT64_MAX,
                          .gap = -0.0,
                          .hod = 1e-300,
                          .hodc = UINT32_MAX,
                          .dvol = 123456789.125,
                          .mcap = 2.5e12,
                          .sector = "",
                          .tc = -1,
                          .vpm = 0};
    model::SymbolRow sparse{.sym = "Z", .last = 1, .hod = 1};
    std::string text;
    feed::begin_rows_message(text, "update");
    feed::append_row_json(text, full, feed::AbsentStyle::omit);
    text += ",";
    feed::append_row_json(text, sparse, feed::AbsentStyle::omit);
    feed::end_rows_message(text);

    ReplayState state;
    // An update with no snapshot before it is enough here for snapshot() to return rows.
    state.apply(text);
    const FeedMessage snapshot = state.snapshot();
    ASSERT_NE(snapshot, nullptr);
    feed::DecodeResult decoded = feed::decode_message(*snapshot);
    // When decoding fails, the Rejection's reason is printed to explain why.
    ASSERT_TRUE(std::holds_alternative<feed::WsMessage>(decoded)) << std::get<feed::Rejection>(decoded).reason;
    EXPECT_EQ(std::get<feed::WsMessage>(decoded), feed::WsMessage(feed::Snapshot{{full, sparse}}));
}

// At speed 2 each recorded distance is halved: b is 1,000,000 µs after a and is due at 500 ms, and
// c at 1,500,000 µs is due at 750 ms.
TEST(Replay, MessagesAreDueAtTheirRecordedDistanceOverTheSpeed) {
    constexpr std::int64_t t0 = 1'700'000'000'000'000;
    const TempDir dir;
    const std::string path =
        dir.write("recording.jsonl", recording_text({{t0, "a"}, {t0 + 1'000'000, "b"}, {t0 + 1'500'000, "c"}}));
    struct Case {
        bool loop;
        std::vector<std::pair<std::string, Replay::Duration>> steps;
    };
    // When looping, the next round's a is due at 750 + 1000 = 1750 ms; the one second between
    // rounds is not divided by the speed, while distances within the round are (2250 and 2500 ms).
    const Case cases[] = {
        {false, {{"a", 0ms}, {"b", 500ms}, {"c", 750ms}}},
        // A round starts one second after the last message of the one before.
        {true, {{"a", 0ms}, {"b", 500ms}, {"c", 750ms}, {"a", 1750ms}, {"b", 2250ms}, {"c", 2500ms}, {"a", 3500ms}}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.loop ? "loop" : "once");
        auto replay = Replay::open(path, 2.0, test.loop);
        ASSERT_TRUE(replay) << replay.error().message;
        // The summary counts all three recorded messages, whether the recording loops or not.
        EXPECT_EQ(replay.value().summary().messages, 3u);
        for (const auto& [text, due] : test.steps) {
            auto step = replay.value().next();
            // next() gives an error, a step, or an empty optional once a recording played once is
            // over; each listed step needs a step here.
            ASSERT_TRUE(step && step.value()) << text;
            EXPECT_EQ(step.value()->text, text);
            EXPECT_EQ(step.value()->due, due) << text;
        }
        if (!test.loop) {
            auto end = replay.value().next();
            ASSERT_TRUE(end);
            EXPECT_FALSE(end.value()) << "a recording played once ends";
        }
    }
}

}  // namespace

}  // namespace tv::feed_tool
