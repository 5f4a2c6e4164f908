#pragma once

#include <chrono>

namespace tv::feed {

// The longest silence the system is asked to allow a connection before it
// ends it: 25 seconds, with room to spare below the 30 promised. Only a build
// of the program for tests asks for a shorter one.
inline constexpr std::chrono::milliseconds silent_peer_limit{25'000};

}  // namespace tv::feed
