// The words for a WebSocket protocol fault: each fault the library can report
// while reading has words of its own, and none of the library's own reaches
// the screen.
#include <set>
#include <string>

#include <gtest/gtest.h>
#include <boost/asio/error.hpp>
#include <boost/beast/websocket/error.hpp>

#include "feed/connect/attempt_failure.hpp"

namespace tv::feed {

namespace {

namespace websocket = boost::beast::websocket;

TEST(AttemptFailure, EveryProtocolFaultHasWordsOfItsOwn) {
    const websocket::error faults[] = {
        websocket::error::bad_opcode,
        websocket::error::bad_data_frame,
        websocket::error::bad_continuation,
        websocket::error::bad_reserved_bits,
        websocket::error::bad_control_fragment,
        websocket::error::bad_control_size,
        websocket::error::bad_unmasked_frame,
        websocket::error::bad_masked_frame,
        websocket::error::bad_size,
        websocket::error::bad_frame_payload,
        websocket::error::bad_close_code,
        websocket::error::bad_close_size,
        websocket::error::bad_close_payload,
        websocket::error::message_too_big,
        websocket::error::buffer_overflow,
        websocket::error::partial_deflate_block,
    };
    std::set<std::string> seen;
    for (const websocket::error fault : faults) {
        const boost::system::error_code error = fault;
        SCOPED_TRACE(error.message());
        const std::string words = network_failure_words(error);
        EXPECT_NE(words, "protocol error");
        EXPECT_EQ(words.find("WebSocket"), std::string::npos) << "the library's words: " << words;
        EXPECT_TRUE(seen.insert(words).second) << "words shared with another fault: " << words;
        EXPECT_EQ(connection_end_words(ConnectionEnding{.cut_message = true}, error), words)
            << "the fault, not the cut it leaves, is the cause";
    }
    // A fault without words of its own still keeps the library's out.
    EXPECT_EQ(network_failure_words(websocket::error::bad_http_version), "protocol error");
    EXPECT_EQ(protocol_failure_words(boost::asio::error::connection_reset), std::nullopt);
}

}  // namespace

}  // namespace tv::feed
