#pragma once

#include <span>
#include <string_view>

#include "feed/decode/decode.hpp"

namespace tv::feed {

// Decodes one message whose text arrives as consecutive parts, exactly as
// `decode_message` decodes their concatenation. Strings, keys and numbers may
// be cut anywhere between parts.
DecodeResult decode_message_parts(std::span<const std::string_view> parts);

}  // namespace tv::feed
