#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <boost/asio/io_context.hpp>

#include "feed/connect/feed_session.hpp"
#include "feed_text/feed_text.hpp"
#include "model/app.hpp"

namespace tv::feed {

// The client's side of a feed test: an io_context run by two worker threads,
// as the program runs it, shut down the way the program quits.
class ClientRuntime {
public:
    ClientRuntime();
    ~ClientRuntime();

    boost::asio::io_context& context() { return *context_; }

    // Stops the runtime, joins its threads and destroys the io_context with
    // every task still on it; returns how long that took.
    std::chrono::milliseconds shutdown();

private:
    std::unique_ptr<boost::asio::io_context> context_;
    std::vector<std::thread> workers_;
};

model::SharedAppHandle make_shared_app();

// Polls `condition` on the locked record until it holds or `timeout` passes.
bool wait_for_app(model::SharedApp& shared, const std::function<bool(const model::App&)>& condition,
                  std::chrono::milliseconds timeout = std::chrono::seconds(5));

// Symbol -> last price of every row, under the lock.
std::map<std::string, double> last_prices(model::SharedApp& shared);
bool is_connected(model::SharedApp& shared);

// One connection attempt of the feed task, bounded: fails the test and
// returns an empty end when it has not finished within `timeout`.
SessionEnd run_session(ClientRuntime& runtime, const std::string& url, model::SharedAppHandle app,
                       std::chrono::milliseconds timeout = std::chrono::seconds(5), bool* finished = nullptr,
                       FeedSink* observer = nullptr);

using test_support::feed_message;
using test_support::feed_row;

}  // namespace tv::feed
