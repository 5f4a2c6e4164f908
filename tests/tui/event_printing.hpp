#pragma once

#include <optional>
#include <ostream>

#include "tui/input/event.hpp"

// Readable events in test failure messages, each beside its type.
namespace tv::base {

std::ostream& operator<<(std::ostream& out, const KeyEvent& key);

}  // namespace tv::base

namespace tv::tui {

std::ostream& operator<<(std::ostream& out, const MouseEvent& mouse);
std::ostream& operator<<(std::ostream& out, const Event& event);
std::ostream& operator<<(std::ostream& out, const std::optional<Event>& event);

}  // namespace tv::tui
