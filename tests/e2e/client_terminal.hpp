#pragma once

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "support/pty_session.hpp"

namespace tv::shell {

// The terminal the end-to-end tests run the client in, and where the parts of
// its screen stand on it.
inline constexpr std::uint16_t columns = 120;
inline constexpr std::uint16_t rows = 40;
inline constexpr std::uint16_t status_row = 1;
inline constexpr std::uint16_t tab_bar_row = 7;
inline constexpr std::uint16_t first_table_row = 10;

// Bounds on the tests' waits for what must happen, never waits that must pass.
inline constexpr std::chrono::seconds start_limit{15};
inline constexpr std::chrono::seconds screen_limit{15};
inline constexpr std::chrono::seconds exit_limit{10};
// A feed address where nothing listens.
inline constexpr const char* closed_url = "ws://127.0.0.1:1/ws";

// The clients the tests drive: this tree's, or those of the ThreadSanitizer
// tree that TICKVANE_TEST_TSAN_CLIENTS names. The ThreadSanitizer run drives
// its tree's clients with these tests as the AddressSanitizer tree built them:
// it examines the clients' threads, not the tests' own.
inline const char* tsan_clients() {
    const char* tree = std::getenv("TICKVANE_TEST_TSAN_CLIENTS");
    return tree != nullptr && *tree != '\0' ? tree : nullptr;
}
inline std::string client_program() {
    const char* tree = tsan_clients();
    return tree != nullptr ? std::string(tree) + "/tickvane" : TICKVANE_BINARY;
}
// The client built with waits that tests set through the environment.
inline std::string waits_client_program() {
    const char* tree = tsan_clients();
    return tree != nullptr ? std::string(tree) + "/tests/tickvane-test-waits" : TICKVANE_TEST_WAITS_BINARY;
}
// ThreadSanitizer makes the client several times slower.
inline bool client_under_thread_sanitizer() {
#if defined(__SANITIZE_THREAD__)
    return true;
#else
    return tsan_clients() != nullptr;
#endif
}

// `program` with `args` in that terminal, as a 256-colour xterm.
inline test_support::PtyOptions client_terminal(std::string program, std::vector<std::string> args) {
    test_support::PtyOptions options;
    options.program = std::move(program);
    options.args = std::move(args);
    options.env = {"TERM=xterm-256color"};
    options.columns = columns;
    options.rows = rows;
    return options;
}

}  // namespace tv::shell
