/*
 * Runs one Boost.Asio context on a pool of worker threads, one per hardware thread and at least
 * one. The work guard keeps each worker's run() from returning while idle; shutdown, which the
 * destructor also calls, releases it, stops the context and joins the workers.
 */
#include "shell/runtime.hpp"

#include <system_error>

Runtime::Runtime() : work_(boost::asio::make_work_guard(context_)) {}

Runtime::~Runtime() { shutdown(); }

Result<std::unique_ptr<Runtime>> Runtime::create() {
    std::unique_ptr<Runtime> runtime(new Runtime());
    unsigned count = std::thread::hardware_concurrency();
    if (count == 0) count = 1;
    try {
        for (unsigned i = 0; i < count; ++i) {
            runtime->workers_.emplace_back([ctx = &runtime->context_] { ctx->run(); });
        }
    } catch (const std::system_error& e) {
        // Workers already started are joined when `runtime` is released on this return.
        return Error{e.code().message() + " (os error " + std::to_string(e.code().value()) + ")"};
    }
    return runtime;
}

void Runtime::shutdown() {
    work_.reset();
    context_.stop();
    for (std::thread& worker : workers_) {
        if (worker.joinable()) worker.join();
    }
    // Emptied, so a second shutdown (from the destructor) joins nothing.
    workers_.clear();
}
