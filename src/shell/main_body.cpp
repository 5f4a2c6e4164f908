#include "shell/main_body.hpp"

#include <memory>
#include <utility>

#include "cli/args.hpp"
#include "feed/connect/feed_task.hpp"
#include "model/app.hpp"
#include "shell/loop_signals.hpp"
#include "shell/main_loop.hpp"
#include "shell/signals.hpp"
#include "shell/terminal.hpp"
#include "shell/terminal_check.hpp"
#include "shell/terminal_modes.hpp"
#include "tui/input/input_reader.hpp"
#include "tui/terminal/terminal_io.hpp"

namespace tv::shell {

namespace {

// Everything after raw mode: the screen set-up, the state, the feed task, the
// loop and the quit sequence. The terminal object is handed out so that a
// failure can still show the cursor through it.
base::Result<void> run_on_terminal(const cli::Args& args, feed::Runtime& runtime, const ProgramWaits& waits,
                                   std::unique_ptr<Terminal>& terminal) {
    // Only once raw mode is on: started in the background, the program stops
    // on that first change of the terminal by default, and goes on from
    // there when brought to the foreground.
    LoopSignals signals;
    if (base::Result<void> entered = enter_screen(); !entered) return entered;
    base::Result<std::unique_ptr<Terminal>> created = Terminal::create();
    if (!created) return created.error();
    terminal = std::move(created.value());

    auto shared = std::make_shared<model::SharedApp>();
    shared->app = model::App::create(args.max_rows);
    shared->clock = waits.clock;
    // Detached: nobody waits for the task; the runtime's shut-down cancels it.
    feed::spawn_feed_loop(runtime.context(), args.url, shared, waits.retry_wait, waits.silence_limit,
                          waits.opening_limit);

    tui::InputReader input(tui::input_fd(), signals.fd());
    if (base::Result<void> looped = run_main_loop(*terminal, *shared, input, signals, waits.input_wait, waits.clock);
        !looped) {
        return looped;
    }
    return restore_terminal(*terminal);
}

}  // namespace

base::Result<void> run_main_body(int argc, char** argv, feed::Runtime& runtime, const ProgramWaits& waits) {
    cli::Args args = cli::read_command_line(argc, argv);
    if (base::Result<void> terminals = check_terminals(); !terminals) return terminals;
    RestoreTerminalOnSignals restore_on_signals;
    if (base::Result<void> raw = tui::enable_raw_mode(); !raw) return raw;
    std::unique_ptr<Terminal> terminal;
    base::Result<void> outcome = run_on_terminal(args, runtime, waits, terminal);
    // Leaving the user in raw mode on the alternate screen after an error would
    // make the error unreadable and the shell unusable.
    if (!outcome) restore_terminal_best_effort(terminal.get());
    return outcome;
}

}  // namespace tv::shell
