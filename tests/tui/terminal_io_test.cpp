/*
 * Tests the terminal layer's raw mode switching, size query, signal-time restore and stdout
 * writing, each against a pseudo-terminal or pipe that the code under test sees only in a forked
 * child. The child rewires its standard descriptors onto the slave, or onto /dev/null to take a
 * terminal away, before calling the functions. The parent then reads the slave's attributes or the
 * master's output to check the outcome. Where the parent must inspect the terminal while the child
 * is still in raw mode, a Handshake makes the two take turns; otherwise in_child just waits for
 * the exit status, whose nonzero values name the step that failed.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "tui/terminal/terminal_io.hpp"

namespace tv::tui {

namespace {

// A pseudo-terminal pair; the tests run the code under test in a forked child
// that has the slave as its terminal, so the test's own terminal is never touched.
struct Pty {
    int master = -1;
    int slave = -1;
    // Opens the pair with a 30-row, 100-column window, so the size tests have a known answer; a
    // failure is only recorded and the test carries on.
    Pty() {
        winsize size{30, 100, 0, 0};
        EXPECT_EQ(openpty(&master, &slave, nullptr, nullptr, &size), 0);
    }
    // A child that leaves through _exit never runs this destructor; only the parent closes both
    // ends here.
    ~Pty() {
        close(master);
        close(slave);
    }
    // Read through the slave, so it shows whatever the child last set, since both ends share one
    // terminal.
    termios attrs() const {
        termios t{};
        EXPECT_EQ(tcgetattr(slave, &t), 0);
        return t;
    }
    // Everything the slave side has written so far.
    std::string drain() const {
        std::string out;
        char chunk[512];
        // The master is non-blocking only during the loop, so read returns -1 once the buffered
        // output is used up instead of waiting; the old flags are then put back.
        int flags = fcntl(master, F_GETFL);
        fcntl(master, F_SETFL, flags | O_NONBLOCK);
        for (ssize_t n; (n = read(master, chunk, sizeof chunk)) > 0;) out.append(chunk, static_cast<std::size_t>(n));
        fcntl(master, F_SETFL, flags);
        return out;
    }
};

// Runs `body` in a child in a new session (no controlling terminal) and
// returns its exit status; `body` returns the status to exit with.
int in_child(const std::function<int()>& body) {
    // The status is body's value, 0 to 255; a child killed by a signal maps to 100 plus the signal
    // number, so a comparison against 0 fails either way.
    pid_t pid = fork();
    if (pid == 0) {
        // setsid drops the controlling terminal inherited from the test runner, so only what the
        // body sets up (TIOCSCTTY or a dup2) can act as a terminal.
        setsid();
        _exit(body());
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

// Steps the parent and child take in turn over a pair of pipes.
struct Handshake {
    // Each pipe carries one-byte tokens in one direction; a read blocks until the other side
    // writes, which puts the steps in order.
    int to_parent[2];
    int to_child[2];
    Handshake() {
        EXPECT_EQ(pipe(to_parent), 0);
        EXPECT_EQ(pipe(to_child), 0);
    }
    void tell_parent() { (void)!write(to_parent[1], "x", 1); }
    void tell_child() { (void)!write(to_child[1], "x", 1); }
    // Returns false when the token does not arrive, which the caller's ASSERT turns into a
    // failure.
    bool wait_child() {
        char c;
        return read(to_parent[0], &c, 1) == 1;
    }
    void wait_parent() {
        char c;
        (void)!read(to_child[0], &c, 1);
    }
};

// Checks the full raw set: no echo, canonical input, signals or extended processing, no input
// translation or flow control, no output processing, 8-bit characters without parity, and reads
// that return after one byte with no timeout.
void expect_raw(const termios& t) {
    EXPECT_EQ(t.c_lflag & (ECHO | ECHONL | ICANON | ISIG | IEXTEN), 0u);
    EXPECT_EQ(t.c_iflag & (IXON | ICRNL | INLCR | IGNCR | BRKINT | PARMRK | ISTRIP | IGNBRK), 0u);
    EXPECT_EQ(t.c_oflag & OPOST, 0u);
    EXPECT_EQ(t.c_cflag & (CSIZE | PARENB), static_cast<tcflag_t>(CS8));
    EXPECT_EQ(t.c_cc[VMIN], 1);
    EXPECT_EQ(t.c_cc[VTIME], 0);
}

// Compares only the four flag words; control characters and speeds are not compared.
void expect_same_settings(const termios& a, const termios& b) {
    EXPECT_EQ(a.c_iflag, b.c_iflag);
    EXPECT_EQ(a.c_oflag, b.c_oflag);
    EXPECT_EQ(a.c_cflag, b.c_cflag);
    EXPECT_EQ(a.c_lflag, b.c_lflag);
}

TEST(TerminalIo, RawModeOnStandardInputAndBack) {
    Pty pty;
    termios before = pty.attrs();
    Handshake steps;
    pid_t pid = fork();
    if (pid == 0) {
        setsid();
        dup2(pty.slave, STDIN_FILENO);
        int status = enable_raw_mode() ? 0 : 1;
        // With standard input a terminal, input_fd must report it.
        if (input_fd() != STDIN_FILENO) status = 2;
        steps.tell_parent();
        steps.wait_parent();
        if (!disable_raw_mode()) status = 3;
        if (!disable_raw_mode()) status = 4;  // a second time does nothing
        steps.tell_parent();
        steps.wait_parent();
        _exit(status);
    }
    ASSERT_TRUE(steps.wait_child());
    // The child is held at its first wait, so the slave is still in raw mode here.
    expect_raw(pty.attrs());
    steps.tell_child();
    ASSERT_TRUE(steps.wait_child());
    // After the child's disable the flags must equal those read before the fork.
    expect_same_settings(pty.attrs(), before);
    steps.tell_child();
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// A program stopped without notice (SIGSTOP) may find its terminal changed by
// the shell when it goes on; switching raw mode on again puts raw back, and
// switching it off still restores the settings from before the first time.
TEST(TerminalIo, RawModeAgainAfterAChangeMeanwhileIsRawOnceMore) {
    Pty pty;
    termios before = pty.attrs();
    EXPECT_EQ(in_child([&] {
                  dup2(pty.slave, STDIN_FILENO);
                  if (!enable_raw_mode()) return 1;
                  // Writing the pre-raw settings back by hand plays the part of a shell changing
                  // the terminal while the process was stopped; the second enable must then apply
                  // raw again.
                  if (tcsetattr(STDIN_FILENO, TCSANOW, &before) != 0) return 2;
                  if (!enable_raw_mode()) return 3;
                  termios now{};
                  tcgetattr(STDIN_FILENO, &now);
                  // Only three local flags are checked here; the other tests check the full raw
                  // set.
                  if ((now.c_lflag & (ECHO | ICANON | ISIG)) != 0) return 4;
                  return disable_raw_mode() ? 0 : 5;
              }),
              0);
    // The original settings are back, so disable restored what the first enable saved, not the
    // settings in force at the second.
    expect_same_settings(pty.attrs(), before);
}

TEST(TerminalIo, RawModeFallsBackToTheControllingTerminal) {
    Pty pty;
    Handshake steps;
    pid_t pid = fork();
    if (pid == 0) {
        setsid();
        ioctl(pty.slave, TIOCSCTTY, 0);  // the slave becomes /dev/tty
        int null = open("/dev/null", O_RDONLY);
        // Standard input on /dev/null is no terminal, so raw mode can only come from /dev/tty, and
        // input_fd must then be some other descriptor.
        dup2(null, STDIN_FILENO);
        int status = enable_raw_mode() ? 0 : 1;
        if (input_fd() == STDIN_FILENO) status = 2;
        steps.tell_parent();
        steps.wait_parent();
        _exit(status);
    }
    ASSERT_TRUE(steps.wait_child());
    // The slave shows raw mode, so the controlling terminal was the one changed.
    expect_raw(pty.attrs());
    steps.tell_child();
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(TerminalIo, RawModeFailsWithoutAnyTerminal) {
    EXPECT_EQ(in_child([] {
                  // No controlling terminal (setsid in in_child) and no terminal on stdin leave
                  // nothing to switch; the result must be an error with a non-empty message.
                  int null = open("/dev/null", O_RDONLY);
                  dup2(null, STDIN_FILENO);
                  base::Result<void> result = enable_raw_mode();
                  return !result && !result.error().message.empty() ? 0 : 1;
              }),
              0);
}

TEST(TerminalIo, SizeFromTheControllingTerminalElseStandardOutput) {
    Pty pty;
    EXPECT_EQ(in_child([&] {
                  // Here /dev/tty exists and stdout is /dev/null, so the size must come from the
                  // controlling terminal: 100 columns by 30 rows from the window set at openpty.
                  ioctl(pty.slave, TIOCSCTTY, 0);
                  int null = open("/dev/null", O_WRONLY);
                  dup2(null, STDOUT_FILENO);
                  base::Result<TerminalSize> size = query_terminal_size();
                  return size && size.value() == TerminalSize{100, 30} ? 0 : 1;
              }),
              0);
    // The window becomes 12 rows by 40 columns; the next child has no controlling terminal and
    // stdout on the slave, so it must read 40 by 12 from stdout.
    winsize other{12, 40, 0, 0};
    ioctl(pty.master, TIOCSWINSZ, &other);
    EXPECT_EQ(in_child([&] {
                  dup2(pty.slave, STDOUT_FILENO);
                  base::Result<TerminalSize> size = query_terminal_size();
                  return size && size.value() == TerminalSize{40, 12} ? 0 : 1;
              }),
              0);
    // With neither source a terminal, the query must fail.
    EXPECT_EQ(in_child([&] {
                  int null = open("/dev/null", O_WRONLY);
                  dup2(null, STDOUT_FILENO);
                  return query_terminal_size() ? 1 : 0;
              }),
              0);
}

TEST(TerminalIo, RestoreFromSignalPutsEverythingBack) {
    Pty pty;
    termios before = pty.attrs();
    EXPECT_EQ(in_child([&] {
                  dup2(pty.slave, STDIN_FILENO);
                  dup2(pty.slave, STDOUT_FILENO);
                  if (!enable_raw_mode()) return 1;
                  // The child exits with 2 if raw mode is still reported on after the restore.
                  restore_terminal_from_signal();
                  return raw_mode_enabled() ? 2 : 0;
              }),
              0);
    // The saved settings are back on the slave, and the master has received exactly these bytes,
    // in this order, through stdout.
    expect_same_settings(pty.attrs(), before);
    EXPECT_EQ(pty.drain(), "\x1b[?2004l\x1b[?1049l\x1b[?1006l\x1b[?1015l\x1b[?1003l\x1b[?1002l\x1b[?1000l\x1b[?25h");

    // A process that gave the terminal back (stopped, or quitting) leaves the
    // shell's screen as the shell wrote it.
    EXPECT_EQ(in_child([&] {
                  dup2(pty.slave, STDIN_FILENO);
                  dup2(pty.slave, STDOUT_FILENO);
                  if (!enable_raw_mode() || !disable_raw_mode()) return 1;
                  restore_terminal_from_signal();
                  return 0;
              }),
              0);
    // The earlier drain emptied the master, so an empty string means this child wrote nothing.
    EXPECT_EQ(pty.drain(), "");

    // A process that never took the terminal over leaves it alone.
    EXPECT_EQ(in_child([&] {
                  dup2(pty.slave, STDOUT_FILENO);
                  restore_terminal_from_signal();
                  return 0;
              }),
              0);
    EXPECT_EQ(pty.drain(), "");
}

TEST(TerminalIo, WriteStdoutSendsEverythingThroughAPipe) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    std::string payload;
    // 300000 bytes, far more than a Linux pipe's default 64 KiB capacity, so the writer meets a
    // full pipe; the letters cycle a to z, so a lost or repeated chunk changes the text.
    for (int i = 0; i < 300000; ++i) payload += static_cast<char>('a' + i % 26);
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        dup2(fds[1], STDOUT_FILENO);
        // Non-blocking output must not lose bytes either.
        fcntl(STDOUT_FILENO, F_SETFL, fcntl(STDOUT_FILENO, F_GETFL) | O_NONBLOCK);
        // With O_NONBLOCK a full pipe makes write fail with EAGAIN instead of waiting; the parent
        // is reading meanwhile, so every byte arrives only if write_stdout keeps trying.
        _exit(write_stdout(payload) && flush_stdout() ? 0 : 1);
    }
    // The parent closes its copy of the write end, so the read loop ends at end of file once the
    // child exits.
    close(fds[1]);
    std::string got;
    char chunk[4096];
    for (ssize_t n; (n = read(fds[0], chunk, sizeof chunk)) > 0;) got.append(chunk, static_cast<std::size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(got.size(), payload.size());
    // EXPECT_TRUE on the comparison reports a mismatch without printing both 300000-byte strings.
    EXPECT_TRUE(got == payload);
}

TEST(TerminalIo, WriteStdoutReportsAClosedPipe) {
    EXPECT_EQ(in_child([] {
                  // With SIGPIPE ignored, writing to a pipe that has no reader fails with EPIPE
                  // instead of killing the child, so the error reaches write_stdout's result.
                  signal(SIGPIPE, SIG_IGN);
                  int fds[2];
                  if (pipe(fds) != 0) return 2;
                  close(fds[0]);
                  dup2(fds[1], STDOUT_FILENO);
                  base::Result<void> result = write_stdout("x");
                  return !result && result.error().message.find("os error") != std::string::npos ? 0 : 1;
              }),
              0);
}

}  // namespace

}  // namespace tv::tui
