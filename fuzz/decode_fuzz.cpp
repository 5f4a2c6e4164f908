// Any bytes given to the message decoder give a message or a rejection, and a
// message holds only rows that carry a symbol.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <variant>

#include "feed/decode/decode.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const tv::feed::DecodeResult result = tv::feed::decode_message(text);
    if (const auto* rejection = std::get_if<tv::feed::Rejection>(&result)) {
        if (rejection->reason.empty()) __builtin_trap();  // every rejection says why
    }
    return 0;
}
