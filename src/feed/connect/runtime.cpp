#include "feed/connect/runtime.hpp"

#include <malloc.h>
#include <pthread.h>

#include <csignal>

#include <system_error>

#include <boost/asio/steady_timer.hpp>
#include <boost/system/system_error.hpp>

namespace tv::feed {

void run_until_stopped(boost::asio::io_context& context) {
    for (;;) {
        try {
            context.run();
            return;
        } catch (...) {
            // A handler threw: memory ran out inside a library's own handler,
            // such as a read of the WebSocket layer growing its buffer. The
            // operation it belonged to is gone, and the coroutine waiting for
            // it with it (the feed task notices and starts a new attempt);
            // this thread goes back to work.
        }
    }
}

namespace {

// The workers take no signal sent to the process: each lands on the main
// thread, which answers it. A stopped process that is continued with an
// ending signal waiting then handles that signal on the main thread before
// the thread goes on, instead of a worker ending the process while the main
// thread, continued in the background, stops it again. The signals a faulting
// instruction raises are the worker's own and stay open.
void leave_signals_to_the_main_thread() {
    sigset_t signals;
    sigfillset(&signals);
    for (int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGABRT}) sigdelset(&signals, fault);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
}

}  // namespace

Runtime::Runtime() : work_(boost::asio::make_work_guard(context_)) {}

Runtime::~Runtime() { shutdown(); }

base::Result<std::unique_ptr<Runtime>> Runtime::create() {
    // A snapshot's text and rows are blocks of tens of megabytes, made and
    // freed once a minute. glibc serves a block this large from the system and
    // gives it back at once when freed, but after the first such free it
    // raises that threshold to the block's size and then keeps the next ones
    // in its heaps, where the memory stays with the process. A fixed
    // threshold (glibc's initial one) turns that off.
    ::mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    std::unique_ptr<Runtime> runtime;
    try {
        runtime.reset(new Runtime());
        // Asio makes its event queue (epoll with its wake-up and timer
        // descriptors) only with the first I/O object. One timer makes it now,
        // so that a system out of descriptors fails the start, not a task.
        boost::asio::steady_timer make_event_queue(runtime->context_);
        unsigned count = std::thread::hardware_concurrency();
        if (count == 0) count = 1;
        for (unsigned i = 0; i < count; ++i) {
            runtime->workers_.emplace_back([ctx = &runtime->context_] {
                leave_signals_to_the_main_thread();
                run_until_stopped(*ctx);
            });
        }
    } catch (const boost::system::system_error& e) {
        // Asio's own exception type, which is no std::system_error.
        return base::os_error(e.code().value());
    } catch (const std::system_error& e) {
        return base::os_error(e.code().value());
    }
    return runtime;
}

void Runtime::shutdown() {
    work_.reset();
    context_.stop();
    for (std::thread& worker : workers_) {
        if (worker.joinable()) worker.join();
    }
    workers_.clear();
}

}  // namespace tv::feed
