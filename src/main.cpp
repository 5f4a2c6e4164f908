#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "feed/connect/runtime.hpp"
#include "shell/main_body.hpp"

namespace {

#ifdef TICKVANE_TEST_WAITS
// A build of the program for the tests alone, never installed: the
// environment may change its waits, so that tests neither sit through the
// feed's 5-second pauses nor depend on the loop's 100 ms tick. The program
// itself reads neither variable.
void override_wait(const char* name, auto& wait) {
    const char* text = std::getenv(name);
    if (text != nullptr && *text != '\0') wait = std::chrono::milliseconds(std::strtoull(text, nullptr, 10));
}

tv::shell::ProgramWaits program_waits() {
    tv::shell::ProgramWaits waits;
    override_wait("TICKVANE_TEST_INPUT_WAIT_MS", waits.input_wait);
    override_wait("TICKVANE_TEST_RETRY_WAIT_MS", waits.retry_wait);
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
