#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "base/result.hpp"
#include "server/market_feed.hpp"
#include "server/replay.hpp"
#include "server/serve_options.hpp"

namespace boost::asio {
class io_context;
namespace ssl {
class context;
}
}  // namespace boost::asio

namespace tv::feed_tool {

struct TickStats {
    std::uint64_t ticks = 0;
    std::uint64_t late_ticks = 0;  // started more than one interval after their time
    std::uint64_t messages = 0;
    std::uint64_t bytes = 0;
    std::uint64_t dropped_clients = 0;
    double work_ms_total = 0;
    double work_ms_max = 0;
    double lateness_ms_max = 0;
};

// What the broadcaster needs from a connected client, whatever its stream.
class Subscriber {
public:
    virtual ~Subscriber() = default;
    // Queues the message; a client whose backlog overflows is closed instead.
    virtual void send(const FeedMessage& message) = 0;
    virtual bool closed() const = 0;
    // Ends the connection with a close frame saying the server goes away
    // (1001), after the message being written, if any.
    virtual void go_away() = 0;
};

// What the server's loops share: the source of the messages, the clients,
// and the statistics. Everything runs on one thread.
struct Server {
    const ServeOptions& options;
    Feed* feed = nullptr;                      // the simulated market, or
    Replay* replay = nullptr;                  // a recording played back
    boost::asio::ssl::context* tls = nullptr;  // serve wss when set
    std::vector<std::shared_ptr<Subscriber>> clients;
    TickStats stats;
    std::optional<base::Error> failure;     // set by a loop that stopped the server
    bool client_joined = false;             // a client has completed its handshake
    std::function<void()> on_first_client;  // called once, when the first client joins
    boost::asio::io_context* io = nullptr;  // made before the server, so it outlives the clients
};

// What a client receives first: the state so far, when there is one.
FeedMessage joining_message(Server& server);

// Sends `message` to every client; the ones that closed, or that it overflows,
// are dropped and counted.
void broadcast(Server& server, const FeedMessage& message);

}  // namespace tv::feed_tool
