#include "shell/main_loop.hpp"

#include <chrono>
#include <mutex>
#include <variant>

#include "model/handle_key.hpp"
#include "model/handle_paste.hpp"
#include "model/key_bindings.hpp"
#include "shell/frame.hpp"
#include "shell/frame_layout.hpp"
#include "shell/job_control.hpp"
#include "shell/mouse_actions.hpp"
#include "view/table_layout.hpp"

namespace tv::shell {

namespace {

constexpr std::uint64_t rows_when_size_unknown = 20;

// Ctrl+L (the byte 0x0C), in either mode: it repaints and types nothing.
bool is_repaint_key(const base::KeyEvent& key) {
    const model::KeyPress* press = model::find_key_press(key, model::KeyMode::command);
    return press != nullptr && press->action == model::KeyAction::repaint;
}

}  // namespace

std::uint64_t visible_rows_for(const base::Result<tui::TerminalSize>& size) {
    if (!size) return rows_when_size_unknown;
    const tui::Rect area{0, 0, size.value().columns, size.value().rows};
    return view::table_data_rows(frame_regions(area).table.height);
}

base::Result<void> run_main_loop(Terminal& terminal, model::SharedApp& shared, tui::InputReader& input,
                                 LoopSignals& signals, std::chrono::milliseconds input_wait, FrameClock clock) {
    for (;;) {
        if (const int stop = signals.take_stop(); stop != 0) {
            if (base::Result<void> resumed = suspend_on_signal(terminal, signals, stop); !resumed) return resumed;
        } else if (signals.take_continued()) {
            // Stopped by a signal no program can answer (SIGSTOP) and now continued.
            if (base::Result<void> resumed = resume_terminal(terminal, signals); !resumed) return resumed;
        }
        // One size query serves the pass: the rows the keys page by and the frame.
        const base::Result<tui::TerminalSize> size = tui::query_terminal_size();
        std::uint64_t visible_rows = visible_rows_for(size);
        if (base::Result<void> drawn = draw_frame(terminal, shared, size, clock()); !drawn) return drawn;
        base::Result<bool> ready = input.poll(input_wait);
        if (!ready) return ready.error();
        if (!ready.value()) continue;
        base::Result<tui::Event> event = input.read();
        if (!event) return event.error();
        if (const auto* mouse = std::get_if<tui::MouseEvent>(&event.value())) {
            // A click acts on what the frame just drawn showed under it, whatever
            // the feed changed while the loop waited.
            std::lock_guard lock(shared.mutex);
            handle_mouse_event(*mouse, terminal.screen().clicks, shared.app, visible_rows);
            continue;
        }
        if (const auto* paste = std::get_if<tui::PasteEvent>(&event.value())) {
            std::lock_guard lock(shared.mutex);
            model::handle_paste(paste->text, shared.app);
            continue;
        }
        // Resize and focus events only cause the next frame.
        const auto* key = std::get_if<base::KeyEvent>(&event.value());
        if (key == nullptr) continue;
        if (is_repaint_key(*key)) {
            // Whatever else wrote to the terminal is painted over by the next frame.
            terminal.screen().forget();
            continue;
        }
        bool quit = false;
        {
            std::lock_guard lock(shared.mutex);
            quit = model::handle_key(*key, shared.app, visible_rows);
        }
        if (quit) return {};
    }
}

}  // namespace tv::shell
