/*
 * Runs a program to completion and captures what it writes. run_program makes two close-on-exec
 * pipes and spawns the child with stdin from /dev/null and its stdout and stderr on the pipes'
 * write ends. It then closes its own copies of those write ends, so that each read end reports end
 * of file once the child is done with it. It drains both pipes together with poll until both have
 * closed, and only then reaps the child and turns its wait status into one number.
 */
#include "command_line_run.hpp"

#include <cerrno>
#include <stdexcept>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace tv::shell {

namespace {

// pipe2 and the posix_spawn helpers all report failure as a non-zero result. Any such result
// becomes a runtime_error that carries only `what`.
void check(int result, const char* what) {
    if (result != 0) throw std::runtime_error(what);
}

}  // namespace

ProgramRun run_program(const std::string& path, const std::vector<std::string>& argv) {
    int out_pipe[2];
    int err_pipe[2];
    // O_CLOEXEC keeps the child from inheriting the pipe ends. The dup2 copies on descriptors 1
    // and 2 come out without the flag, so only they reach the child.
    check(pipe2(out_pipe, O_CLOEXEC), "pipe");
    check(pipe2(err_pipe, O_CLOEXEC), "pipe");

    posix_spawn_file_actions_t actions;
    check(posix_spawn_file_actions_init(&actions), "file actions");
    check(posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0), "stdin");
    check(posix_spawn_file_actions_adddup2(&actions, out_pipe[1], STDOUT_FILENO), "stdout");
    check(posix_spawn_file_actions_adddup2(&actions, err_pipe[1], STDERR_FILENO), "stderr");

    std::vector<char*> raw_argv;
    // posix_spawn takes non-const char pointers but only reads them, and `argv` outlives the call,
    // so pointing into its strings needs no copies. The trailing null ends the list.
    for (const std::string& argument : argv) raw_argv.push_back(const_cast<char*>(argument.c_str()));
    raw_argv.push_back(nullptr);

    pid_t pid = 0;
    // posix_spawn, unlike posix_spawnp, does no PATH lookup, so `path` must name the file itself.
    // `environ` hands the child this process's environment.
    const int spawned = posix_spawn(&pid, path.c_str(), &actions, nullptr, raw_argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // Without closing the parent's write ends, read would never return 0 after the child exits,
    // and the loop below would never end.
    close(out_pipe[1]);
    close(err_pipe[1]);
    if (spawned != 0) {
        close(out_pipe[0]);
        close(err_pipe[0]);
        throw std::runtime_error("cannot start " + path);
    }

    // Read both streams together so that neither pipe can fill up and stall the child.
    ProgramRun run;
    pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
    std::string* sinks[2] = {&run.out, &run.err};
    int open_streams = 2;
    while (open_streams > 0) {
        // A negative timeout waits without limit. An interrupted poll is retried; any other error
        // leaves the loop with streams still open.
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            char buffer[4096];
            // Each ready stream gets one read per round. A hang-up with no data left also lands
            // here, as a read of 0.
            const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                sinks[i]->append(buffer, static_cast<std::size_t>(got));
            } else if (got == 0 || errno != EINTR) {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open_streams;
            }
        }
    }

    int wait_status = 0;
    while (waitpid(pid, &wait_status, 0) < 0 && errno == EINTR) {}
    // For example, a child that calls exit(3) gives 3, and one killed by SIGKILL (9) gives 137.
    run.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
    return run;
}

}  // namespace tv::shell
