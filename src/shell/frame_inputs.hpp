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
    std::uint64_t tab = 0;
    std::uint64_t scroll = 0;
    std::uint64_t max_rows = 0;
    std::string search;
    bool search_mode = false;
    bool no_color = false;
    std::string quiet_note;  // how long the feed has been quiet, as shown: changes with the clock alone

    bool operator==(const FrameInputs&) const = default;
};

// Call with the state mutex held.
inline FrameInputs frame_inputs(const model::App& app, bool no_color) {
    return FrameInputs{app.rows.revision(), app.connected, app.tab,         app.scroll,
                       app.max_rows,        app.search,    app.search_mode, no_color};
}

}  // namespace tv::shell
