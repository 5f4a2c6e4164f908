#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/system/error_code.hpp>

namespace tv::feed {

// How long opening a connection may take: the name lookup, the TCP connect,
// TLS and the WebSocket upgrade together. A server that accepts the
// connection and never answers (a load balancer whose backend is down) would
// otherwise hold the attempt for ever.
inline constexpr std::chrono::milliseconds opening_time_limit{10'000};

// The time limit of opening one connection, started when it is made. Each
// step names how it is stopped (its socket closed, its lookup given up);
// when the time runs out, the step under way is stopped that way, and its
// error, whatever it is, reads as timed out. Lives on the attempt's executor.
class OpeningDeadline {
public:
    OpeningDeadline(const boost::asio::any_io_executor& executor, std::chrono::milliseconds limit);
    ~OpeningDeadline();
    OpeningDeadline(const OpeningDeadline&) = delete;
    OpeningDeadline& operator=(const OpeningDeadline&) = delete;

    // `stop` ends the step now under way should the time run out; empty once
    // nothing need be stopped.
    void guard(std::function<void()> stop);
    // The connection is open: the time no longer runs.
    void met();

    bool passed() const { return state_->passed; }
    // A step's outcome: its own error, or timed out once the time has run out.
    boost::system::error_code outcome(const boost::system::error_code& error) const;

private:
    // Shared with the timer's handler, which may run after the deadline is gone.
    struct State {
        bool passed = false;
        std::function<void()> stop;
    };
    std::shared_ptr<State> state_;
    boost::asio::steady_timer timer_;
};

}  // namespace tv::feed
