#pragma once

#include <string_view>

#include "model/app.hpp"

// Marks the connection state, holding the mutex only for that.
void set_connected(SharedApp& shared, bool connected);

// Decodes one message text without the lock, then applies it in one holding
// of the lock. A rejected text or a Ping leaves the record untouched.
void apply_feed_text(SharedApp& shared, std::string_view text);
