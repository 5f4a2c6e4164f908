/*
 * Runs one program on a pseudo-terminal and reads its side only inside the waiting calls, through
 * pump_once. pump_once appends each chunk to output_ and plays it into a VtermScreen whose replies
 * are written back. closed_ records that the program's side is gone or hung up, and exit_ holds
 * the status once the child is reaped, after which no signal reaches its pid. wait_exit reaps and
 * then drains; kill and the destructor reap a child that is still running.
 */
#include "support/pty_session.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>

extern char** environ;

namespace tv::test_support {

namespace {

using Clock = std::chrono::steady_clock;

// The text before the first '=', or the whole entry when there is none.
std::string env_name(const std::string& entry) { return entry.substr(0, entry.find('=')); }

// The inherited environment less the removed names and those set anew, plus the new entries.
std::vector<std::string> child_environment(const PtyOptions& options) {
    std::vector<std::string> names = options.unset_env;
    for (const std::string& entry : options.env) names.push_back(env_name(entry));
    std::vector<std::string> out;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        std::string text = *entry;
        if (std::find(names.begin(), names.end(), env_name(text)) == names.end()) out.push_back(std::move(text));
    }
    out.insert(out.end(), options.env.begin(), options.env.end());
    return out;
}

// The pointers point into `texts`, which must outlive them unchanged.
std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> out;
    for (std::string& text : texts) out.push_back(text.data());
    out.push_back(nullptr);
    return out;
}

std::chrono::milliseconds remaining(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return std::max(left, std::chrono::milliseconds{0});
}

}  // namespace

PtySession::PtySession(const PtyOptions& options) : screen_(options.columns, options.rows) {
    // Answers the terminal gives to the program's queries go back to it.
    screen_.on_reply([this](std::string_view bytes) { send(bytes); });

    // Everything the child needs is prepared before the fork.
    std::vector<std::string> argv_texts{options.program};
    argv_texts.insert(argv_texts.end(), options.args.begin(), options.args.end());
    std::vector<std::string> env_texts = child_environment(options);
    std::vector<char*> argv = pointers(argv_texts);
    std::vector<char*> envp = pointers(env_texts);

    // The window size is set before the program starts, so its first query already sees it.
    winsize size{};
    size.ws_col = options.columns;
    size.ws_row = options.rows;
    pid_t pid = forkpty(&master_, nullptr, nullptr, &size);
    // pid_ stays -1, so started() is false.
    if (pid < 0) {
        start_error_ = std::string{"forkpty: "} + std::strerror(errno);
        master_ = -1;
        return;
    }
    if (pid == 0) {
        // Programs ended by SIGQUIT in tests leave no core files behind.
        rlimit no_core{0, 0};
        setrlimit(RLIMIT_CORE, &no_core);
        // The program gets the terminal and nothing else of the test's: an
        // inherited listening socket would outlive the test's server.
        closefrom(STDERR_FILENO + 1);
        // execve searches no PATH, so `program` must be a path; _exit skips the exit handlers and
        // stream flushing of the test's copied state.
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    pid_ = pid;
    // Programs the test starts later do not inherit the terminal's side.
    fcntl(master_, F_SETFD, FD_CLOEXEC);
}

PtySession::~PtySession() {
    kill();
    if (master_ >= 0) close(master_);
}

// True means keep waiting. Without a usable side it sleeps up to 5 ms, so waiting loops do not
// spin. Each chunk goes to output_ and the screen in arrival order.
bool PtySession::pump_once(std::chrono::milliseconds limit) {
    if (master_ < 0 || closed_) {
        std::this_thread::sleep_for(std::min(limit, std::chrono::milliseconds{5}));
        return false;
    }
    pollfd ready{master_, POLLIN, 0};
    int n = ::poll(&ready, 1, static_cast<int>(limit.count()));
    // A poll error other than EINTR returns false but leaves closed_ unset.
    if (n < 0) return errno == EINTR;
    if (n == 0) return true;
    char chunk[65536];
    ssize_t got = ::read(master_, chunk, sizeof chunk);
    if (got > 0) {
        output_.append(chunk, static_cast<std::size_t>(got));
        screen_.write(std::string_view{chunk, static_cast<std::size_t>(got)});
        return true;
    }
    if (got < 0 && errno == EINTR) return true;
    // EIO: every holder of the program's side has closed it.
    closed_ = true;
    return false;
}

// Stops when a 50 ms pump brings no bytes or the side closes.
void PtySession::drain() {
    // The kernel may hand over the last bytes a little after the program ended.
    while (!closed_) {
        std::size_t before = output_.size();
        pump_once(std::chrono::milliseconds{50});
        if (output_.size() == before && !closed_) break;
    }
}

// `done` is checked before each read, so a condition already true returns without reading and a
// limit of 0 still checks once; reads go in slices of at most 20 ms.
bool PtySession::wait_until(const std::function<bool(const PtySession&)>& done, std::chrono::milliseconds limit) {
    auto deadline = Clock::now() + limit;
    for (;;) {
        if (done(*this)) return true;
        auto left = remaining(deadline);
        if (left.count() == 0) return false;
        pump_once(std::min(left, std::chrono::milliseconds{20}));
    }
}

bool PtySession::wait_for_text(std::string_view text, std::chrono::milliseconds limit) {
    return wait_until([text](const PtySession& s) { return s.screen_contains(text); }, limit);
}

bool PtySession::wait_for_output(std::string_view bytes, std::chrono::milliseconds limit) {
    return wait_until([bytes](const PtySession& s) { return s.output().find(bytes) != std::string::npos; }, limit);
}

// Each pump waits up to the time left; once the side has closed, pumps only sleep until the span
// ends.
void PtySession::pump_for(std::chrono::milliseconds span) {
    auto deadline = Clock::now() + span;
    for (auto left = remaining(deadline); left.count() > 0; left = remaining(deadline)) pump_once(left);
}

std::optional<termios> PtySession::line_settings() const {
    termios settings{};
    if (master_ < 0 || tcgetattr(master_, &settings) != 0) return std::nullopt;
    return settings;
}

// Resumes after partial writes; false on a write error or when the side is closed (master_ is -1).
bool PtySession::send(std::string_view bytes) {
    while (!bytes.empty() && master_ >= 0) {
        ssize_t wrote = ::write(master_, bytes.data(), bytes.size());
        if (wrote < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(wrote));
    }
    return bytes.empty();
}

void PtySession::resize(std::uint16_t columns, std::uint16_t rows) {
    // The screen is resized first; TIOCSWINSZ then gives the program the new size.
    screen_.resize(columns, rows);
    winsize size{};
    size.ws_col = columns;
    size.ws_row = rows;
    if (master_ >= 0) ioctl(master_, TIOCSWINSZ, &size);
    // The kernel signals the foreground group itself; this covers a program
    // that has left it.
    if (pid_ > 0 && !exit_) ::kill(pid_, SIGWINCH);
}

// Not sent once the child is reaped, when its pid may belong to another process.
void PtySession::signal(int signal_number) {
    if (pid_ > 0 && !exit_) ::kill(pid_, signal_number);
}

void PtySession::hang_up() {
    if (master_ < 0) return;
    close(master_);
    master_ = -1;
    closed_ = true;
}

// Pumps between waitpid checks, in slices of at most 10 ms, so a program blocked writing to the
// terminal can go on. exit_ is kept, so a later call skips the loop and only drains.
std::optional<PtyExit> PtySession::wait_exit(std::chrono::milliseconds limit) {
    if (pid_ <= 0) return std::nullopt;
    auto deadline = Clock::now() + limit;
    while (!exit_) {
        int status = 0;
        pid_t done = ::waitpid(pid_, &status, WNOHANG);
        if (done == pid_) {
            exit_ = WIFSIGNALED(status) ? PtyExit{true, WTERMSIG(status)} : PtyExit{false, WEXITSTATUS(status)};
            break;
        }
        auto left = remaining(deadline);
        if (left.count() == 0) return std::nullopt;
        pump_once(std::min(left, std::chrono::milliseconds{10}));
    }
    drain();
    return exit_;
}

void PtySession::kill() {
    // Blocks until the child is reaped; a second call returns at once.
    if (pid_ <= 0 || exit_) return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {}
    exit_ = PtyExit{true, SIGKILL};
}

}  // namespace tv::test_support
