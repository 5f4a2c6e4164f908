#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tv::test_support {

// `tickvane-feed ARGS` as a child process with its standard output and error
// read through pipes.
class FeedProcess {
public:
    // With `input`, the child's standard input is a pipe that write_input
    // fills; otherwise it is the test's own.
    explicit FeedProcess(const std::vector<std::string>& args, bool input = false);
    ~FeedProcess();  // kills a child that is still running
    FeedProcess(const FeedProcess&) = delete;
    FeedProcess& operator=(const FeedProcess&) = delete;

    // The first line of standard output, without its newline; empty when the
    // child printed none within `limit`.
    std::string first_line(std::chrono::milliseconds limit = std::chrono::seconds(20));

    // The first line of standard output that starts with `start`, without its
    // newline; empty when none came within `limit`.
    std::string line_starting(std::string_view start, std::chrono::milliseconds limit = std::chrono::seconds(20));

    // Everything the child wrote to standard output; complete once it finished.
    std::string output();

    // Sends `signal` (0: none) and waits for the exit; the exit status, or -1
    // when the child did not exit normally within `limit`.
    int finish(int signal, std::chrono::milliseconds limit = std::chrono::seconds(20));

    // Everything the child wrote to standard error; complete once it finished.
    std::string error_output();

    pid_t pid() const { return pid_; }

    // Writes to the child's standard input (see the constructor); the last
    // call closes it.
    void write_input(std::string_view bytes);
    void close_input();

private:
    pid_t pid_ = -1;
    int in_ = -1;
    int out_ = -1;
    int err_ = -1;
    bool finished_ = false;
    std::string out_text_;
    std::string err_text_;
};

// `tickvane-feed serve --listen 127.0.0.1:PORT ARGS`, up and listening (an
// ephemeral port when PORT is 0). Throws when it does not start.
class FeedServer {
public:
    explicit FeedServer(std::vector<std::string> args, std::uint16_t port = 0);

    std::uint16_t port() const { return port_; }
    FeedProcess& process() { return process_; }

private:
    FeedProcess process_;
    std::uint16_t port_ = 0;
};

// A WebSocket client of the feed on 127.0.0.1:PORT/ws, over TLS verified
// against `ca_pem` when one is given. Throws when it cannot connect.
class FeedClient {
public:
    explicit FeedClient(std::uint16_t port, const std::string& ca_pem = "");
    ~FeedClient();

    struct Read {
        enum Outcome { message, ended, timed_out } outcome;
        std::string text;  // the message, or how it ended: "closed with code 1001"
    };
    // The next message, or how reading ended.
    Read read(std::chrono::milliseconds limit = std::chrono::seconds(10));

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace tv::test_support
