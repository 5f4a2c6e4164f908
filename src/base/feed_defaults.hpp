#pragma once

#include <cstdint>
#include <string_view>

namespace tv::base {

// The scanner server's usual port and path: the client's default URL and the
// demo server's default address are made from them.
inline constexpr std::uint16_t feed_port = 30106;
inline constexpr std::string_view feed_path = "/ws";

// How many rows a tab lists when the command line does not say.
inline constexpr std::uint64_t default_row_limit = 50;

}  // namespace tv::base
