/*
 * Starts a one-shot timer at construction. When it fires, its handler marks the shared state as
 * passed and runs the current stop action. met() and the destructor clear that action and cancel
 * the timer.
 */
#include "feed/connect/opening_deadline.hpp"

#include <utility>

#include <boost/asio/error.hpp>

namespace tv::feed {

OpeningDeadline::OpeningDeadline(const boost::asio::any_io_executor& executor, std::chrono::milliseconds limit)
    : state_(std::make_shared<State>()), timer_(executor, limit) {
    // The handler holds the state by shared_ptr, so it stays valid after the deadline is
    // destroyed; a cancelled wait arrives with an error and changes nothing.
    timer_.async_wait([state = state_](const boost::system::error_code& error) {
        if (error) return;
        state->passed = true;
        // std::exchange empties stop before calling it, so it runs at most once.
        if (state->stop) std::exchange(state->stop, nullptr)();
    });
}

OpeningDeadline::~OpeningDeadline() { met(); }

void OpeningDeadline::guard(std::function<void()> stop) { state_->stop = std::move(stop); }

void OpeningDeadline::met() {
    state_->stop = nullptr;
    timer_.cancel();
}

boost::system::error_code OpeningDeadline::outcome(const boost::system::error_code& error) const {
    return state_->passed ? boost::system::error_code(boost::asio::error::timed_out) : error;
}

}  // namespace tv::feed
