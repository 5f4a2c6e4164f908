#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "feed/connect/runtime.hpp"
#include "shell/main_body.hpp"

namespace {

#ifdef TICKVANE_TEST_WAITS
// A build of the program for the tests alone, never installed: the
// environment may change its waits, so that tests neither sit through the
// feed's 5-second pauses nor depend on the loop's 100 ms tick, and can run the
// clock of the frames faster. The program itself reads none of the variables.
void override_wait(const char* name, auto& wait) {
    const char* text = std::getenv(name);
    if (text != nullptr && *text != '\0') wait = std::chrono::milliseconds(std::strtoull(text, nullptr, 10));
}

// A clock that runs `speed` times faster than the steady clock from the start,
// so that a test sees the feed quiet for minutes within seconds.
std::chrono::steady_clock::time_point clock_start;
std::uint64_t clock_speed = 1;

std::chrono::steady_clock::time_point fast_clock() {
    const auto now = std::chrono::steady_clock::now();
    return clock_start + (now - clock_start) * static_cast<std::int64_t>(clock_speed);
}

tv::shell::ProgramWaits program_waits() {
    tv::shell::ProgramWaits waits;
    override_wait("TICKVANE_TEST_INPUT_WAIT_MS", waits.input_wait);
    override_wait("TICKVANE_TEST_RETRY_WAIT_MS", waits.retry_wait);
    override_wait("TICKVANE_TEST_SILENCE_LIMIT_MS", waits.silence_limit);
    override_wait("TICKVANE_TEST_OPENING_LIMIT_MS", waits.opening_limit);
    if (const char* speed = std::getenv("TICKVANE_TEST_CLOCK_SPEED"); speed != nullptr && *speed != '\0') {
        clock_start = std::chrono::steady_clock::now();
        clock_speed = std::strtoull(speed, nullptr, 10);
        waits.clock = &fast_clock;
    }
    return waits;
}
#else
tv::shell::ProgramWaits program_waits() { return {}; }
#endif

}  // namespace

int main(int argc, char** argv) {
    // The runtime comes first: failing to build it pre-empts even --help.
    auto runtime = tv::feed::Runtime::create();
    if (!runtime) {
        std::fprintf(stderr, "Failed building the Runtime: %s\n", runtime.error().message.c_str());
        return 101;
    }
    tv::base::Result<void> outcome = tv::shell::run_main_body(argc, argv, *runtime.value(), program_waits());
    runtime.value()->shutdown();
    if (!outcome) {
        std::fprintf(stderr, "Error: %s\n", outcome.error().message.c_str());
        return 1;
    }
    return 0;
}
