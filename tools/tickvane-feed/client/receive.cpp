#include "client/receive.hpp"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/beast/websocket/error.hpp>

#include "base/feed_defaults.hpp"
#include "client/attempt_report.hpp"
#include "client/session_run.hpp"
#include "command_line/command_line.hpp"
#include "feed/connect/feed_observer.hpp"
#include "feed/connect/feed_url.hpp"
#include "model/app.hpp"

namespace tv::feed_tool {

namespace {

const char* const receive_usage =
    "Usage: tickvane-feed receive [--apply] URL\n"
    "\n"
    "Connect to a ws:// or wss:// feed as tickvane does (its URL rules, TLS settings\n"
    "and size limits), read every message and discard it. On close, error, SIGINT\n"
    "or SIGTERM print \"messages N bytes B\" on standard output.\n"
    "\n"
    "  --apply  decode every message with the client's decoder and apply it to the\n"
    "           client's state record as its feed task does, on the client's\n"
    "           runtime, drawing nothing; the count line ends with \" rows R\",\n"
    "           the rows held at the end\n"
    "\n"
    "Exit status: 0 when the server closed the connection or a signal ended it,\n"
    "1 when it cannot connect or the connection fails, 2 for unusable arguments.\n";

// Counts the data messages of the connection; a failure is worded as probe words it.
class Counter : public AttemptReport {
public:
    explicit Counter(feed::FeedTarget target) : AttemptReport(std::move(target), nullptr) {}

    bool needs_texts() const override { return false; }
    void message_received(std::size_t size) override {
        ++messages;
        bytes += size;
    }

    std::uint64_t messages = 0;
    std::uint64_t bytes = 0;
};

bool is_feed_url(const char* text) {
    const std::optional<feed::FeedTarget> target = feed::parse_feed_url(text);
    return target && (target->scheme == "ws" || target->scheme == "wss");
}

// Closed by the server, or by us on a signal: both end the count normally.
bool ended_cleanly(const SessionRun& run) {
    return !run.end || (run.end->opened && run.end->error == boost::beast::websocket::error::closed);
}

}  // namespace

int run_receive(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(receive_usage, stdout);
        return 0;
    }
    const bool apply = argc == 3 && std::strcmp(argv[1], "--apply") == 0;
    if (!(argc == 2 || apply) || !is_feed_url(argv[argc - 1])) {
        return usage_error("receive", "expected [--apply] and one ws:// or wss:// URL");
    }
    const std::string url = argv[argc - 1];
    Counter counter(*feed::parse_feed_url(url));
    SessionRun run;
    std::size_t rows = 0;
    if (apply) {
        // The headless client: the record the client's feed task keeps, filled
        // on the client's runtime as the task fills it.
        auto app = std::make_shared<model::SharedApp>();
        app->app = model::App::create(base::default_row_limit);
        auto runtime = feed::Runtime::create();
        if (!runtime) {
            std::fprintf(stderr, "Error: runtime: %s\n", runtime.error().message.c_str());
            return 1;
        }
        run = run_observed_session(*runtime.value(), url, counter, app);
        rows = app->app.rows.size();
    } else {
        boost::asio::io_context context(1);
        run = run_observed_session(context, url, counter, nullptr);
    }

    std::printf("messages %llu bytes %llu", static_cast<unsigned long long>(counter.messages),
                static_cast<unsigned long long>(counter.bytes));
    if (apply) std::printf(" rows %zu", rows);
    std::printf("\n");
    if (!ended_cleanly(run)) {
        const std::string failure =
            run.end->opened ? connection_end(run.end->error, counter.ending()).line : counter.failure(run.end->error);
        std::fprintf(stderr, "%s\n", error_text(failure).c_str());
        return 1;
    }
    return 0;
}

}  // namespace tv::feed_tool
