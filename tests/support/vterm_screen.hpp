#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tui/output/cell.hpp"

struct VTerm;
struct VTermScreen;

namespace tv::test_support {

// A libvterm terminal that output is played into: bytes in, the cells a
// terminal would show out, read back in our own cell terms.
class VtermScreen {
public:
    VtermScreen(std::uint16_t columns, std::uint16_t rows);
    ~VtermScreen();
    VtermScreen(const VtermScreen&) = delete;
    VtermScreen& operator=(const VtermScreen&) = delete;

    void write(std::string_view bytes);
    void resize(std::uint16_t columns, std::uint16_t rows);
    // Where the terminal's answers to queries go (none by default).
    void on_reply(std::function<void(std::string_view)> reply) { reply_ = std::move(reply); }

    std::uint16_t columns() const { return columns_; }
    std::uint16_t rows() const { return rows_; }
    std::string line(std::uint16_t row) const;  // UTF-8, trailing blanks removed
    std::vector<std::string> lines() const;
    bool contains(std::string_view text) const;
    // The text drawn in a cell: empty where nothing was drawn and in the
    // column a wide character covers.
    std::string cell_text(std::uint16_t column, std::uint16_t row) const;
    // The cell as a buffer would hold it: its text (a space where nothing was
    // drawn or a wide character covers it), colours and the attributes
    // libvterm tracks (no Dim, Hidden or underline colour).
    tui::Cell cell(std::uint16_t column, std::uint16_t row) const;
    bool alt_screen() const { return alt_screen_; }
    bool cursor_visible() const { return cursor_visible_; }
    int mouse_mode() const { return mouse_mode_; }  // VTERM_PROP_MOUSE_*: 0 is off

private:
    friend struct VtermScreenEvents;

    std::uint16_t columns_;
    std::uint16_t rows_;
    VTerm* vterm_ = nullptr;
    VTermScreen* screen_ = nullptr;
    std::function<void(std::string_view)> reply_;
    bool alt_screen_ = false;
    bool cursor_visible_ = true;
    int mouse_mode_ = 0;
};

}  // namespace tv::test_support
