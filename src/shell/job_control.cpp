#include "shell/job_control.hpp"

#include <unistd.h>

#include <csignal>

#include "shell/terminal_modes.hpp"
#include "tui/terminal/terminal_io.hpp"

namespace tv::shell {

namespace {

// A process group that no shell watches is never stopped: the wait for the
// foreground gives up after this many attempts instead of spinning on.
constexpr int max_background_stops = 100;

bool in_foreground() {
    const pid_t owner = ::tcgetpgrp(tui::input_fd());
    // Without a controlling terminal there is no foreground to wait for.
    return owner < 0 || owner == ::getpgrp();
}

}  // namespace

base::Result<void> suspend_on_signal(Terminal& terminal, LoopSignals& signals, int stop_signal) {
    if (base::Result<void> restored = restore_terminal(terminal); !restored) return restored;
    signals.stop_process(stop_signal);
    return resume_terminal(terminal, signals);
}

base::Result<void> resume_terminal(Terminal& terminal, LoopSignals& signals) {
    for (int stops = 0; !in_foreground() && stops < max_background_stops; ++stops) signals.stop_process(SIGTTOU);
    // The continue that brought the process here needs no second answer.
    signals.take_continued();
    if (base::Result<void> raw = tui::enable_raw_mode(); !raw) return raw;
    if (base::Result<void> entered = enter_screen(); !entered) return entered;
    terminal.screen().forget();
    return {};
}

}  // namespace tv::shell
