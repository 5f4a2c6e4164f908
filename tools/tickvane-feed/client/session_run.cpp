#include "client/session_run.hpp"

#include <condition_variable>
#include <csignal>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>

#include "feed/connect/feed_apply.hpp"

namespace asio = boost::asio;

namespace tv::feed_tool {

namespace {

// Passes every step on to the verb's sink, and starts the reading time once
// the WebSocket is open. `inner` may be the client's applying sink before the
// verb's `observer`; how far a message has been read goes straight to the
// observer, as the client needs none of it.
class LimitWatch : public feed::FeedSink {
public:
    LimitWatch(feed::FeedSink& inner, feed::FeedSink& observer, std::function<void()> opened)
        : inner_(inner), observer_(observer), opened_(std::move(opened)) {}

    void resolved(const std::vector<asio::ip::tcp::endpoint>& endpoints) override { inner_.resolved(endpoints); }
    void lookup_failed(std::string_view reason) override { inner_.lookup_failed(reason); }
    void connected(const asio::ip::tcp::endpoint& endpoint) override { inner_.connected(endpoint); }
    void tls_finished(SSL* ssl, const boost::system::error_code& error) override { inner_.tls_finished(ssl, error); }
    void handshake_finished(const feed::HandshakeAnswer& answer, const boost::system::error_code& error) override {
        inner_.handshake_finished(answer, error);
    }
    bool needs_texts() const override { return inner_.needs_texts(); }
    bool takes_streamed() const override { return inner_.takes_streamed(); }
    void opened() override {
        inner_.opened();
        opened_();
    }
    void message_progress(const feed::MessageProgress& progress) override { observer_.message_progress(progress); }
    void message_received(std::size_t bytes) override { inner_.message_received(bytes); }
    void message(feed::MessageBuffer& message, bool decodable) override { inner_.message(message, decodable); }
    void streamed(feed::StreamedMessage&& message) override { inner_.streamed(std::move(message)); }
    void control_frame(std::string_view kind, std::string_view payload, bool applied) override {
        inner_.control_frame(kind, payload, applied);
    }
    void ended(const feed::ConnectionEnding& ending) override { inner_.ended(ending); }

private:
    feed::FeedSink& inner_;
    feed::FeedSink& observer_;
    std::function<void()> opened_;
};

// The verb's sink alone, or the client's sink applying to `app` after it.
std::unique_ptr<feed::FeedSink> applying_sink(feed::FeedSink& observer, model::SharedAppHandle app) {
    if (!app) return nullptr;
    return std::make_unique<feed::AppFeedSink>(std::move(app), &observer);
}

// The timer of `limits` on `executor`: `expired(reading)` when one runs out.
struct Limiter {
    asio::steady_timer timer;
    SessionLimits limits;
    std::function<void(bool reading)> expired;

    void start(std::chrono::seconds span, bool reading) {
        timer.expires_after(span);
        timer.async_wait([this, reading](const boost::system::error_code& waited) {
            if (!waited) expired(reading);
        });
    }
    void opened() {
        if (limits.reading) {
            start(*limits.reading, true);
        } else {
            timer.cancel();
        }
    }
};

// The session's own time limit for opening comes after the verb's, which
// stops it first and names the step that was waiting.
std::chrono::milliseconds session_opening_limit(const SessionLimits& limits) {
    return limits.connect + std::chrono::seconds(1);
}

}  // namespace

SessionRun run_observed_session(asio::io_context& context, const std::string& url, feed::FeedSink& observer,
                                SessionLimits limits, model::SharedAppHandle app) {
    SessionRun run;
    asio::signal_set signals(context, SIGINT, SIGTERM);
    signals.async_wait([&](const boost::system::error_code& error, int signal) {
        if (error) return;
        run.interrupted = true;
        run.signal = signal;
        context.stop();
    });
    Limiter limiter{asio::steady_timer(context), limits, [&](bool reading) {
                        (reading ? run.read_whole_time : run.stalled) = true;
                        context.stop();
                    }};
    limiter.start(limits.connect, false);
    const std::unique_ptr<feed::FeedSink> applying = applying_sink(observer, std::move(app));
    LimitWatch watch(applying ? *applying : observer, observer, [&] { limiter.opened(); });
    asio::co_spawn(context, feed::run_feed_session(url, watch, feed::silent_peer_limit, session_opening_limit(limits)),
                   [&](const std::exception_ptr& failure, feed::SessionEnd end) {
                       if (!failure) run.end = end;
                       context.stop();
                   });
    context.run();
    return run;
}

SessionRun run_observed_session(feed::Runtime& runtime, const std::string& url, feed::FeedSink& observer,
                                SessionLimits limits, model::SharedAppHandle app) {
    SessionRun run;
    std::mutex mutex;
    std::condition_variable changed;
    bool over = false;
    // The session's end, a limit and a signal may come on two workers at once.
    const auto finish = [&](auto&& record) {
        const std::lock_guard lock(mutex);
        if (over) return;
        record();
        over = true;
        changed.notify_one();
    };
    asio::signal_set signals(runtime.context(), SIGINT, SIGTERM);
    signals.async_wait([&](const boost::system::error_code& error, int signal) {
        if (!error)
            finish([&] {
                run.interrupted = true;
                run.signal = signal;
            });
    });
    // The timer lives on the session's strand: the session restarts it.
    auto strand = asio::make_strand(runtime.context());
    Limiter limiter{asio::steady_timer(strand), limits,
                    [&](bool reading) { finish([&] { (reading ? run.read_whole_time : run.stalled) = true; }); }};
    asio::post(strand, [&] { limiter.start(limits.connect, false); });
    const std::unique_ptr<feed::FeedSink> applying = applying_sink(observer, std::move(app));
    LimitWatch watch(applying ? *applying : observer, observer, [&] { limiter.opened(); });
    asio::co_spawn(strand, feed::run_feed_session(url, watch, feed::silent_peer_limit, session_opening_limit(limits)),
                   [&](std::exception_ptr failure, feed::SessionEnd end) {
                       finish([&] {
                           if (!failure) run.end = end;
                       });
                   });
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return over; });
    }
    // Stops the workers before the handlers above lose what they refer to.
    runtime.shutdown();
    return run;
}

std::string stopped_by(const SessionRun& run) {
    return std::string("stopped by ") + (run.signal == SIGTERM ? "SIGTERM" : "SIGINT");
}

}  // namespace tv::feed_tool
