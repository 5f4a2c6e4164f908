#pragma once

#include <cstdint>
#include <vector>

#include "model/handle_mouse.hpp"
#include "tui/rect.hpp"

namespace tv::view {

// A part of a frame that a click acts on, and what the click does there.
struct ClickTarget {
    tui::Rect area;
    model::MouseAction action;

    bool operator==(const ClickTarget&) const = default;
};

// What a frame drew where: the tab captions, the column headers and the
// symbol on each table line, recorded while drawing. A click is read against
// the frame the user saw, not against the state as it is when the click
// arrives, after updates may have ranked the rows anew.
struct ClickMap {
    std::vector<ClickTarget> targets;

    // What a left click on cell (`x`, `y`) does: the action of the target
    // there, or OtherClick where none is.
    model::MouseAction at(std::uint16_t x, std::uint16_t y) const;

    bool operator==(const ClickMap&) const = default;
};

}  // namespace tv::view
