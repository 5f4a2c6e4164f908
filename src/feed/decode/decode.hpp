#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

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

// The same, reading the rows into `reused`, a list of rows of an earlier
// message, whose storage (the list's and the texts') then serves again: the
// rows of an applied update hold that of the rows they replaced, and the next
// update, mostly of the same symbols, needs no new memory. The result is the
// same as decode_message's.
DecodeResult decode_message(std::string_view text, std::vector<model::SymbolRow>&& reused);

}  // namespace tv::feed
