#include "shell/main_body.hpp"

#include "model/app.hpp"
#include "shell/args.hpp"

Result<void> run_main_body(int argc, char** argv, Runtime& runtime) {
    Args args = read_command_line(argc, argv);
    auto shared = std::make_shared<SharedApp>();
    shared->app = App::create(args.max_rows);
    // The terminal and the feed task are not wired in yet.
    (void)runtime;
    return {};
}
