#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "tui/buffer.hpp"
#include "tui/style.hpp"

namespace tv::test_support {

// A run of neighbouring cells on one row that share colours and attributes,
// so tests can state a rendered line as "text in this style, then ...".
struct StyledRun {
    std::string text;
    tui::Color fg;
    tui::Color bg;
    std::uint16_t attrs = tui::NoAttr;

    bool operator==(const StyledRun&) const = default;
};

std::vector<StyledRun> style_runs(const tui::Buffer& buffer, std::uint16_t y);

// Runs of a row without those that are plain spaces in the default style.
std::vector<StyledRun> styled_runs(const tui::Buffer& buffer, std::uint16_t y);

std::ostream& operator<<(std::ostream& out, const StyledRun& run);

}  // namespace tv::test_support

// Printed beside its type, where test failure messages find it.
namespace tv::tui {

std::ostream& operator<<(std::ostream& out, const Color& color);

}  // namespace tv::tui
