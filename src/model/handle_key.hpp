#pragma once

#include <cstdint>

#include "base/key_event.hpp"
#include "model/app.hpp"

namespace tv::model {

// Applies one key press to the view state: tab, scroll, search and search
// mode; Esc, a tab key and a scroll key also close a clicked row's details.
// `visible_rows` is the page size. Returns true when the user asked to quit.
// Call with the state mutex held.
bool handle_key(const base::KeyEvent& key, App& app, std::uint64_t visible_rows);

}  // namespace tv::model
