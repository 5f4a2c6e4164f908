/*
 * Checks InputReader on real pipes: poll waits up to a limit until an event is ready, and read
 * returns it, with the keys from one read handed out one at a time. The tests cover timeouts, the
 * escape wait that turns a lone ESC into the Esc key, sequences split across writes, signals that
 * interrupt the wait, a second descriptor whose bytes mean a resize, paste waits, and end of input
 * as an error. Writer threads and sleeps set the timing between pieces.
 */
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "event_printing.hpp"
#include "tui/input/input_reader.hpp"

namespace tv::tui {

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Owns a pipe: the reader reads fds[0] and the test writes fds[1]. close_writer sets the write end
// to -1 so the destructor does not close it a second time.
struct Pipe {
    int fds[2]{-1, -1};
    Pipe() { EXPECT_EQ(pipe(fds), 0); }
    ~Pipe() {
        close(fds[0]);
        if (fds[1] >= 0) close(fds[1]);
    }
    void send(std::string_view bytes) const {
        // A short write fails the test, since the tests count on every byte reaching the reader.
        ASSERT_EQ(write(fds[1], bytes.data(), bytes.size()), ssize_t(bytes.size()));
    }
    void close_writer() {
        close(fds[1]);
        fds[1] = -1;
    }
};

// Polls up to two seconds, then reads. Either failure marks the test failed and returns a default
// Event, so the caller's comparison reports a mismatch instead of crashing.
Event next_event(InputReader& reader) {
    base::Result<bool> ready = reader.poll(2s);
    EXPECT_TRUE(ready && ready.value());
    base::Result<Event> event = reader.read();
    EXPECT_TRUE(event);
    return event ? event.value() : Event{};
}

TEST(InputReader, NothingToReadMeansNoEventAfterTheLimit) {
    Pipe input;
    InputReader reader(input.fds[0]);
    auto start = Clock::now();
    base::Result<bool> ready = reader.poll(50ms);
    ASSERT_TRUE(ready);
    EXPECT_FALSE(ready.value());
    // With nothing to read, poll must wait out the whole limit and report no event rather than an
    // error.
    EXPECT_GE(Clock::now() - start, 50ms);
}

TEST(InputReader, EventsFromOneReadComeOutOneByOne) {
    Pipe input;
    InputReader reader(input.fds[0]);
    input.send("q\x1b[A\x03");
    EXPECT_EQ(next_event(reader), Event{base::KeyEvent::character('q')});
    EXPECT_EQ(next_event(reader), Event{base::KeyEvent::key(base::KeyCode::Up)});
    EXPECT_EQ(next_event(reader), Event{base::KeyEvent::character('c', base::Control)});
    // All three events came from one write, and nothing is left after them.
    base::Result<bool> more = reader.poll(0ms);
    ASSERT_TRUE(more);
    EXPECT_FALSE(more.value());
}

TEST(InputReader, LoneEscapeBecomesTheEscKeyAfterTheEscapeWait) {
    Pipe input;
    InputReader reader(input.fds[0]);
    input.send("\x1b");
    EXPECT_EQ(next_event(reader), Event{base::KeyEvent::key(base::KeyCode::Esc)});
}

TEST(InputReader, SequenceSplitAcrossWritesIsOneKey) {
    Pipe input;
    // A wait no scheduler delay can outlast: the two writes must join however
    // late the second one comes.
    InputReader reader(input.fds[0], -1, std::chrono::hours(1));
    input.send("\x1b[1;");
    std::thread rest([&] {
        std::this_thread::sleep_for(5ms);
        input.send("5A");
    });
    // The reader must hold \x1b[1; through the wait and join it with 5A into Ctrl+Up.
    EXPECT_EQ(next_event(reader), Event{base::KeyEvent::key(base::KeyCode::Up, base::Control)});
    rest.join();
}

TEST(InputReader, PendingEscapeIsSettledByALaterPoll) {
    Pipe input;
    InputReader reader(input.fds[0]);
    input.send("\x1b");
    base::Result<bool> early = reader.poll(1ms);  // shorter than the escape wait
    ASSERT_TRUE(early);
    // No new bytes come, so the later zero-length poll must decide the pending ESC from the time
    // since it arrived; either poll may be the one that reports it.
    std::this_thread::sleep_for(InputReader::default_escape_wait + 5ms);
    base::Result<bool> later = reader.poll(0ms);
    ASSERT_TRUE(later);
    EXPECT_TRUE(early.value() || later.value());
    base::Result<Event> event = reader.read();
    ASSERT_TRUE(event);
    EXPECT_EQ(event.value(), Event{base::KeyEvent::key(base::KeyCode::Esc)});
}

void on_signal(int) {}

// SIGWINCH and friends interrupt poll(2); the wait must go on, not fail or end early.
TEST(InputReader, SignalsDuringTheWaitAreNotErrors) {
    struct sigaction action {};
    action.sa_handler = on_signal;  // no SA_RESTART: poll returns EINTR
    struct sigaction old {};
    sigaction(SIGWINCH, &action, &old);
    Pipe input;
    InputReader reader(input.fds[0]);
    // Signals are aimed at this thread, the one blocked in poll.
    pthread_t waiter = pthread_self();
    std::thread interrupter([&] {
        for (int i = 0; i < 5; ++i) {
            std::this_thread::sleep_for(10ms);
            pthread_kill(waiter, SIGWINCH);
        }
    });
    auto start = Clock::now();
    base::Result<bool> quiet = reader.poll(120ms);
    auto waited = Clock::now() - start;
    interrupter.join();
    ASSERT_TRUE(quiet) << quiet.error().message;
    EXPECT_FALSE(quiet.value());
    // Five interruptions must neither fail the poll nor cut it below 120 ms.
    EXPECT_GE(waited, 120ms);

    std::thread sender([&] {
        pthread_kill(waiter, SIGWINCH);
        std::this_thread::sleep_for(30ms);
        input.send("x");
    });
    // Signals hit the wait both here and from the sender thread, and the x written 30 ms later
    // must still be read.
    pthread_kill(waiter, SIGWINCH);
    EXPECT_EQ(next_event(reader), Event{base::KeyEvent::character('x')});
    sender.join();
    // Puts back the previous SIGWINCH handler.
    sigaction(SIGWINCH, &old, nullptr);
}

// A byte on the resize descriptor (the window-size signal's) ends a long wait
// with one ResizeEvent, however many signals came; keys go on as before.
TEST(InputReader, ResizeDescriptorEndsTheWaitWithOneResizeEvent) {
    Pipe input;
    Pipe resize;
    InputReader reader(input.fds[0], resize.fds[0]);
    resize.send("www");
    base::Result<bool> ready = reader.poll(std::chrono::hours(1));
    ASSERT_TRUE(ready && ready.value());
    base::Result<Event> event = reader.read();
    ASSERT_TRUE(event);
    EXPECT_TRUE(std::holds_alternative<ResizeEvent>(event.value())) << testing::PrintToString(event.value());
    // All three resize bytes are drained into that single event, so a zero-length poll finds
    // nothing more.
    base::Result<bool> more = reader.poll(0ms);
    ASSERT_TRUE(more);
    EXPECT_FALSE(more.value());
    input.send("q");
    EXPECT_EQ(next_event(reader), Event{base::KeyEvent::character('q')});
}

// A paste's pieces may come further apart than the escape wait (a slow link);
// they still make one paste, and only a pause of the paste wait ends one that
// lost its end marker. The keys after it are keys.
TEST(InputReader, PasteWaitsForItsPiecesThenEndsAtALongerPause) {
    Pipe input;
    // The third argument is the escape wait and the fourth the paste wait, here an hour, so only
    // the end marker can end this paste.
    InputReader reader(input.fds[0], -1, InputReader::default_escape_wait, std::chrono::hours(1));
    // The end marker is cut after \x1b[20; its rest comes three escape waits later and must still
    // complete it.
    input.send("\x1b[200~ban\x1b[20");
    std::thread rest([&] {
        std::this_thread::sleep_for(InputReader::default_escape_wait * 3);
        input.send("1~q");
    });
    EXPECT_EQ(next_event(reader), Event{PasteEvent{"ban"}});
    EXPECT_EQ(next_event(reader), Event{base::KeyEvent::character('q')});
    rest.join();

    // A second reader on the same pipe with a 30 ms paste wait: a paste that never gets its end
    // marker ends at the pause, and the next q is a key.
    InputReader quick(input.fds[0], -1, InputReader::default_escape_wait, 30ms);
    input.send("\x1b[200~qq");
    EXPECT_EQ(next_event(quick), Event{PasteEvent{"qq"}});
    input.send("q");
    EXPECT_EQ(next_event(quick), Event{base::KeyEvent::character('q')});
}

TEST(InputReader, EndOfInputIsAnError) {
    Pipe input;
    InputReader reader(input.fds[0]);
    input.send("a");
    input.close_writer();
    EXPECT_EQ(next_event(reader), Event{base::KeyEvent::character('a')});
    // After the writer is closed and the buffered a has been read, poll must return an error
    // result.
    base::Result<bool> ended = reader.poll(100ms);
    EXPECT_FALSE(ended);
}

}  // namespace

}  // namespace tv::tui
