#pragma once

#include <cstdint>
#include <string>

#include "model/app.hpp"

namespace tv::shell {

// Everything a frame of a given size is drawn from. The renderers are pure,
// so equal inputs draw equal cells, and a frame whose inputs equal those of
// the frame on screen has nothing to draw.
struct FrameInputs {
    std::uint64_t rows_revision = 0;
    bool connected = false;
    std::uint64_t max_rows = 0;
    model::ViewState view;
    bool no_color = false;
    std::string status;  // the status words as shown: they change with the clock alone

    bool operator==(const FrameInputs&) const = default;
};

// Call with the state mutex held.
inline FrameInputs frame_inputs(const model::App& app, bool no_color) {
    return FrameInputs{app.rows.revision(), app.connected(), app.max_rows, app.view, no_color};
}

}  // namespace tv::shell
