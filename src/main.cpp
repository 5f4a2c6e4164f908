#include <cstdio>

#include "shell/main_body.hpp"
#include "shell/runtime.hpp"

int main(int argc, char** argv) {
    // The runtime comes first: failing to build it pre-empts even --help.
    auto runtime = Runtime::create();
    if (!runtime) {
        std::fprintf(stderr, "Failed building the Runtime: %s\n", runtime.error().message.c_str());
        return 101;
    }
    Result<void> outcome = run_main_body(argc, argv, *runtime.value());
    runtime.value()->shutdown();
    if (!outcome) {
        std::fprintf(stderr, "Error: %s\n", outcome.error().message.c_str());
        return 1;
    }
    return 0;
}
