/*
 * Tests the client side of the WebSocket opening handshake through the feed task: the exact
 * request it sends, a new key on each attempt, the root path when the URL has none, and which
 * server answers open a session. A test WebSocket server on this thread plays the server.
 * spawn_feed_loop runs attempts in a loop with a 50 ms retry wait, so closing one connection soon
 * brings the next request. run_session runs one attempt and blocks, so it is started with
 * std::async while this thread accepts, reads the request and answers.
 */
#include <openssl/evp.h>

#include <future>
#include <string>

#include <gtest/gtest.h>

#include "feed/connect/feed_task.hpp"
#include "feed_testing.hpp"
#include "support/ws_test_server.hpp"

namespace tv::feed {

using namespace std::chrono_literals;

namespace {

// Returns the number of bytes a base64 text decodes to, or 0 when the text is too long or is not
// valid base64.
std::size_t decoded_size(const std::string& base64) {
    unsigned char out[64];
    // Decoding n characters yields at most 3n/4 bytes, so 64 characters fit in the 64-byte buffer.
    if (base64.size() > 64) return 0;
    int size =
        EVP_DecodeBlock(out, reinterpret_cast<const unsigned char*>(base64.data()), static_cast<int>(base64.size()));
    // EVP_DecodeBlock returns -1 on invalid input.
    if (size < 0) return 0;
    // EVP_DecodeBlock counts the padding as data bytes.
    std::size_t padding = base64.ends_with("==") ? 2 : base64.ends_with("=") ? 1 : 0;
    // A 24-character key ending in "==" is reported as 18 bytes, and subtracting 2 gives 16.
    return static_cast<std::size_t>(size) - padding;
}

TEST(OpeningHandshake, RequestHoldsExactlyTheFiveHeadersWithAFreshKeyPerAttempt) {
    test_support::ws_test::Server server;
    ClientRuntime runtime;
    model::SharedAppHandle app = make_shared_app();
    // The query with a percent escape must reach the request line unchanged. The short retry wait
    // brings the second attempt soon after the close below.
    spawn_feed_loop(runtime.context(), server.url("/feed/ws?depth=2&x=%20"), app, 50ms);

    std::vector<std::string> keys;
    for (int attempt = 0; attempt < 2; ++attempt) {
        test_support::ws_test::Connection* connection = server.accept();
        ASSERT_NE(connection, nullptr);
        ASSERT_TRUE(connection->read_request());
        // value_or("") turns a missing header into an empty key, so the exact comparison below
        // fails rather than crashing.
        std::string key = test_support::ws_test::header_value(connection->request(), "Sec-WebSocket-Key").value_or("");
        // Comparing the whole request pins the header order, the Host port and the absence of any
        // other header.
        EXPECT_EQ(connection->request(),
                  "GET /feed/ws?depth=2&x=%20 HTTP/1.1\r\n"
                  "Host: 127.0.0.1:" +
                      std::to_string(server.port()) +
                      "\r\n"
                      "Connection: Upgrade\r\n"
                      "Upgrade: websocket\r\n"
                      "Sec-WebSocket-Version: 13\r\n"
                      "Sec-WebSocket-Key: " +
                      key + "\r\n\r\n");
        // Twenty-four characters is the padded base64 length of 16 bytes.
        EXPECT_EQ(key.size(), 24u);
        EXPECT_EQ(decoded_size(key), 16u) << key;
        keys.push_back(key);
        // Closing without an answer ends this attempt, and the loop then makes the next request.
        connection->close();
    }
    EXPECT_NE(keys[0], keys[1]);
}

TEST(OpeningHandshake, UrlWithoutPathAsksForTheRoot) {
    test_support::ws_test::Server server;
    ClientRuntime runtime;
    // The URL has nothing after host:port.
    spawn_feed_loop(runtime.context(), "ws://127.0.0.1:" + std::to_string(server.port()), make_shared_app(), 50ms);
    test_support::ws_test::Connection* connection = server.accept();
    ASSERT_NE(connection, nullptr);
    ASSERT_TRUE(connection->read_request());
    EXPECT_TRUE(connection->request().starts_with("GET / HTTP/1.1\r\n")) << connection->request();
}

TEST(OpeningHandshake, ResponseChecks) {
    struct Case {
        const char* name;
        std::string response;  // "{accept}" stands for the right accept key
        bool opens;
    };
    const std::string good_tail = "Sec-WebSocket-Accept: {accept}\r\n\r\n";
    const Case cases[] = {
        {"the usual answer",
         "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n" + good_tail, true},
        {"header values in another case",
         "HTTP/1.1 101 OK\r\nUPGRADE: WebSocket\r\nconnection: UPGRADE\r\n" + good_tail, true},
        {"status 200",
         "HTTP/1.1 200 OK\r\nContent-Length: 0\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n" + good_tail, false},
        {"status 302",
         "HTTP/1.1 302 Found\r\nLocation: /\r\nContent-Length: 0\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n" +
             good_tail,
         false},
        {"wrong accept key",
         "HTTP/1.1 101 OK\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
         "Sec-WebSocket-Accept: dGhlIHNhbXBsZSBub25jZQ==\r\n\r\n",
         false},
        {"no accept key", "HTTP/1.1 101 OK\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n\r\n", false},
        {"no Upgrade header", "HTTP/1.1 101 OK\r\nConnection: Upgrade\r\n" + good_tail, false},
        {"no Connection header", "HTTP/1.1 101 OK\r\nUpgrade: websocket\r\n" + good_tail, false},
        {"Upgrade names another protocol", "HTTP/1.1 101 OK\r\nUpgrade: h2c\r\nConnection: Upgrade\r\n" + good_tail,
         false},
        // Both headers are token lists; the tokens count, in any letter case.
        {"Connection lists upgrade first",
         "HTTP/1.1 101 OK\r\nUpgrade: websocket\r\nConnection: Upgrade, keep-alive\r\n" + good_tail, true},
        {"Connection lists upgrade last",
         "HTTP/1.1 101 OK\r\nUpgrade: websocket\r\nConnection: keep-alive,UPGRADE\r\n" + good_tail, true},
        {"Upgrade lists websocket",
         "HTTP/1.1 101 OK\r\nUpgrade: h2c , WebSocket\r\nConnection: Upgrade\r\n" + good_tail, true},
        {"Connection lists no upgrade",
         "HTTP/1.1 101 OK\r\nUpgrade: websocket\r\nConnection: keep-alive, close\r\n" + good_tail, false},
        {"Connection names upgraded", "HTTP/1.1 101 OK\r\nUpgrade: websocket\r\nConnection: upgraded\r\n" + good_tail,
         false},
        {"Upgrade names websockets", "HTTP/1.1 101 OK\r\nUpgrade: websockets\r\nConnection: Upgrade\r\n" + good_tail,
         false},
        {"garbage instead of HTTP", std::string("\x16\x03\x01\x02\x00\x01\x00\x01\xfc\xff\r\n\r\n", 14), false},
        {"HTTP/1.0", "HTTP/1.0 101 OK\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n" + good_tail, false},
    };
    // The server and the runtime serve every case; each case gets its own app record.
    test_support::ws_test::Server server;
    ClientRuntime runtime;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        model::SharedAppHandle app = make_shared_app();
        // run_session blocks until the session ends, so it runs on another thread while this one
        // acts as the server.
        std::future<SessionEnd> end =
            std::async(std::launch::async, [&] { return run_session(runtime, server.url(), app); });
        test_support::ws_test::Connection* connection = server.accept();
        ASSERT_NE(connection, nullptr);
        ASSERT_TRUE(connection->read_request());
        std::string key = test_support::ws_test::header_value(connection->request(), "Sec-WebSocket-Key").value_or("");
        std::string response = test.response;
        // The 8-character placeholder becomes the accept key computed from this request's key, so
        // only the "wrong accept key" case carries a bad one.
        if (auto at = response.find("{accept}"); at != std::string::npos) {
            response.replace(at, 8, test_support::ws_test::accept_key_for(key));
        }
        ASSERT_TRUE(connection->send_raw(response));
        // An opened session lasts until the server closes. Waiting for connected first shows the
        // record was marked before the close.
        if (test.opens) {
            EXPECT_TRUE(wait_for_app(*app, [](const model::App& a) { return a.connected(); }));
            connection->close();
        }
        // get blocks until run_session returns. A refused answer ends the session without any
        // close from the server.
        SessionEnd result = end.get();
        EXPECT_EQ(result.opened, test.opens);
        if (!test.opens) {
            EXPECT_TRUE(result.error) << "a refused handshake reports why";
        }
        // After an opened session and after a refused one alike, the record must not be left
        // connected.
        EXPECT_FALSE(is_connected(*app));
    }
}

}  // namespace

}  // namespace tv::feed
