#pragma once

#include "model/app.hpp"
#include "tui/buffer.hpp"
#include "tui/rect.hpp"

// The lower region: a box with the tab bar, the current tab's rows and the key help.
void render_table(const App& app, const Rect& area, Buffer& buffer);
