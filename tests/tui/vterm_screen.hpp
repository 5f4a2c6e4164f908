#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "tui/cell.hpp"

struct VTerm;
struct VTermScreen;

namespace tv::tui {

// A libvterm terminal that test output is played into, read back cell by cell
// in our own cell terms.
class VtermScreen {
public:
    VtermScreen(std::uint16_t columns, std::uint16_t rows);
    ~VtermScreen();
    VtermScreen(const VtermScreen&) = delete;
    VtermScreen& operator=(const VtermScreen&) = delete;

    void feed(std::string_view bytes);
    // The cell at (x, y): its text (a space when empty), colours and the
    // attributes libvterm tracks (no Dim, Hidden or underline colour).
    Cell cell(std::uint16_t x, std::uint16_t y) const;

private:
    VTerm* vt_;
    VTermScreen* screen_;
};

}  // namespace tv::tui
