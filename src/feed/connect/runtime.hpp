#pragma once

#include <memory>
#include <thread>
#include <vector>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>

#include "base/result.hpp"

namespace tv::feed {

// Runs `context` on the calling thread until it is stopped. An exception
// thrown out of a handler ends only that handler: the thread runs on.
void run_until_stopped(boost::asio::io_context& context);

// The asynchronous runtime the feed task runs on: one io_context run by one
// worker thread per core. The client's main body stays on the calling thread;
// the companion tool's headless client builds the same runtime, so the two
// pay the same for the feed.
class Runtime {
public:
    // Fails with the system's error when a worker thread cannot be started.
    static base::Result<std::unique_ptr<Runtime>> create();
    ~Runtime();

    boost::asio::io_context& context() { return context_; }

    // Cancels every task (their sockets close without any goodbye) and waits
    // for the worker threads to end.
    void shutdown();

private:
    Runtime();

    boost::asio::io_context context_;
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work_;
    std::vector<std::thread> workers_;
};

}  // namespace tv::feed
