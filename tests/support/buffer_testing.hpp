#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "tui/buffer.hpp"
#include "tui/style.hpp"

// A run of neighbouring cells on one row that share colours and attributes,
// so tests can state a rendered line as "text in this style, then ...".
struct StyledRun {
    std::string text;
    Color fg;
    Color bg;
    std::uint16_t attrs = NoAttr;

    bool operator==(const StyledRun&) const = default;
};

std::vector<StyledRun> style_runs(const Buffer& buffer, std::uint16_t y);

// Runs of a row without those that are plain spaces in the default style.
std::vector<StyledRun> styled_runs(const Buffer& buffer, std::uint16_t y);

std::ostream& operator<<(std::ostream& out, const Color& color);
std::ostream& operator<<(std::ostream& out, const StyledRun& run);
