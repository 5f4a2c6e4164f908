/*
 * Runs a program with its standard input from an in-memory file or /dev/null and both outputs on
 * pipes. The two pipes are read in one poll loop until each ends or the time limit passes. The
 * child is then reaped, and killed once the limit is spent. check turns a failed step into
 * std::runtime_error.
 */
#include "support/program_run.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace tv::test_support {

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// A file in memory holding `text`, read from its start.
int memory_file(const std::string& text) {
    // Close-on-exec, so only the copy duplicated onto standard input reaches the child. That copy
    // shares the file offset, hence the seek back to 0 before returning.
    const int fd = memfd_create("stdin", MFD_CLOEXEC);
    check(fd >= 0, "memfd_create");
    for (std::size_t done = 0; done < text.size();) {
        const ssize_t wrote = ::write(fd, text.data() + done, text.size() - done);
        // Partial writes resume where they stopped and EINTR retries; any other failure throws.
        check(wrote > 0 || errno == EINTR, "write to memfd");
        if (wrote > 0) done += static_cast<std::size_t>(wrote);
    }
    check(::lseek(fd, 0, SEEK_SET) == 0, "lseek");
    return fd;
}

int milliseconds_until(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    // Clamped at 0, since poll treats a negative timeout as waiting forever.
    return static_cast<int>(std::max<std::int64_t>(left.count(), 0));
}

}  // namespace

void check(bool ok, const std::string& what) {
    if (!ok) throw std::runtime_error(what);
}

ProgramRun run_program(const std::string& path, const std::vector<std::string>& argv, const ProgramInput& given) {
    int out_pipe[2];
    int err_pipe[2];
    check(::pipe2(out_pipe, O_CLOEXEC) == 0 && ::pipe2(err_pipe, O_CLOEXEC) == 0, "pipe");
    // Empty input gives /dev/null, so a child reading standard input sees end of file at once
    // rather than the test's own input.
    const int input = given.input.empty() ? -1 : memory_file(given.input);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (input >= 0) {
        posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    }
    posix_spawn_file_actions_adddup2(&actions, out_pipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err_pipe[1], STDERR_FILENO);
    if (!given.directory.empty()) posix_spawn_file_actions_addchdir_np(&actions, given.directory.c_str());

    std::vector<char*> raw_argv;
    // Spawning does not modify the strings, and the pointers stay valid while `argv` lives.
    for (const std::string& argument : argv) raw_argv.push_back(const_cast<char*>(argument.c_str()));
    raw_argv.push_back(nullptr);

    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, path.c_str(), &actions, nullptr, raw_argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out_pipe[1]);
    ::close(err_pipe[1]);
    if (input >= 0) ::close(input);
    if (spawned != 0) {
        ::close(out_pipe[0]);
        ::close(err_pipe[0]);
        throw std::runtime_error("cannot start " + path);
    }

    ProgramRun run;
    const auto deadline = Clock::now() + given.limit;
    pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
    std::string* sinks[2] = {&run.out, &run.err};
    // Ends when both streams have reached end of file or failed, or at the deadline; a poll error
    // other than EINTR also ends it.
    for (int open_streams = 2; open_streams > 0 && Clock::now() < deadline;) {
        if (::poll(fds, 2, milliseconds_until(deadline)) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            char buffer[4096];
            const ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                sinks[i]->append(buffer, static_cast<std::size_t>(got));
            } else if (got == 0 || errno != EINTR) {
                ::close(fds[i].fd);
                // poll ignores a negative descriptor, so a finished stream drops out.
                fds[i].fd = -1;
                --open_streams;
            }
        }
    }
    for (const pollfd& entry : fds) {
        if (entry.fd >= 0) ::close(entry.fd);
    }

    int wait_status = 0;
    pid_t waited = 0;
    // Gets whatever time the reading left, so a child that closed its outputs but keeps running
    // past the limit is killed.
    for (;;) {
        waited = ::waitpid(pid, &wait_status, WNOHANG);
        if (waited > 0 || (waited < 0 && errno != EINTR) || Clock::now() >= deadline) break;
        std::this_thread::sleep_for(5ms);
    }
    // Also reached when waitpid fails with anything but EINTR.
    if (waited <= 0) {
        ::kill(pid, SIGKILL);
        while (::waitpid(pid, &wait_status, 0) < 0 && errno == EINTR) {}
        return run;  // status -1: it did not finish in time
    }
    // Shell-style: death by SIGKILL (9) gives 137.
    run.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
    return run;
}

}  // namespace tv::test_support
