#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>

#include "feed/decode/ws_message.hpp"

namespace tv::feed {

// Why a message text was rejected: which check failed and, for rows, the row
// index and key. The client drops rejected messages silently; tools print this.
struct Rejection {
    std::string reason;
    std::size_t at = 0;  // the byte of the text where decoding stopped, for tools that show it
};

using DecodeResult = std::variant<WsMessage, Rejection>;

// Decodes one feed message text, all or nothing. Keeps no state between calls.
DecodeResult decode_message(std::string_view text);

}  // namespace tv::feed
