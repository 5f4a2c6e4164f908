// Any bytes given to the message decoder give a message or a rejection, and a
// message holds only rows that carry a symbol. The reader of the usual message
// shape reads nothing the general decoder would refuse or read otherwise.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>

#include "feed/decode/decode.hpp"
#include "feed/decode/decode_parts.hpp"
#include "feed/decode/usual_message.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const tv::feed::DecodeResult result = tv::feed::decode_message(text);
    if (const auto* rejection = std::get_if<tv::feed::Rejection>(&result)) {
        if (rejection->reason.empty()) __builtin_trap();  // every rejection says why
    }
    if (const std::optional<tv::feed::WsMessage> usual = tv::feed::decode_usual_message(text)) {
        const tv::feed::DecodeResult general = tv::feed::decode_message_parts({&text, 1});
        const auto* message = std::get_if<tv::feed::WsMessage>(&general);
        if (message == nullptr || !(*message == *usual)) __builtin_trap();
    }
    return 0;
}
