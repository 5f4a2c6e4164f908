#pragma once

#include <optional>
#include <ostream>

#include "tui/event.hpp"

// Readable events in test failure messages.
std::ostream& operator<<(std::ostream& out, const KeyEvent& key);
std::ostream& operator<<(std::ostream& out, const MouseEvent& mouse);
std::ostream& operator<<(std::ostream& out, const Event& event);
std::ostream& operator<<(std::ostream& out, const std::optional<Event>& event);
