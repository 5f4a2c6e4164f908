#pragma once

#include <memory>
#include <optional>
#include <string>

#include "base/result.hpp"
#include "shell/frame_inputs.hpp"
#include "tui/output/buffer.hpp"
#include "tui/terminal/terminal_io.hpp"
#include "view/click_map.hpp"

namespace tv::shell {

// What the terminal shows and what the next frame draws into, at the last
// known size. Kept apart from the terminal object so frames can be composed
// without a terminal.
struct Screen {
    tui::Buffer previous;  // what the terminal currently shows
    tui::Buffer next;      // the frame being drawn; blank between frames
    tui::TerminalSize size;
    std::optional<FrameInputs> shown;  // what `previous` was drawn from; none before the first frame
    view::ClickMap clicks;             // what `previous` drew where a click acts

    static Screen blank(tui::TerminalSize size);
    // Forgets what the terminal shows, so that the next frame clears the
    // screen and repaints every cell.
    void forget();
};

// The terminal object over standard output: the screen buffers and whether a
// frame has hidden the cursor. Releasing it shows a hidden cursor again.
class Terminal {
public:
    // Queries the terminal size and makes blank buffers of that size.
    static base::Result<std::unique_ptr<Terminal>> create();
    explicit Terminal(tui::TerminalSize size);
    ~Terminal();
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    Screen& screen() { return screen_; }
    // Reused for every frame so a frame's bytes are built without allocating.
    std::string& output() { return output_; }

    bool cursor_hidden() const { return cursor_hidden_; }
    void mark_cursor_hidden() { cursor_hidden_ = true; }
    // Writes "\x1b[?25h", flushes and clears the hidden flag.
    base::Result<void> show_cursor();

private:
    Screen screen_;
    std::string output_;
    bool cursor_hidden_ = false;
};

}  // namespace tv::shell
