// Any bytes given to the message decoder give a message or a rejection, and a
// message holds only rows that carry a symbol. The reader of the usual message
// shape reads nothing the general decoder would refuse or read otherwise.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include "feed/decode/decode.hpp"
#include "feed/decode/decode_parts.hpp"
#include "feed/decode/usual_message.hpp"

namespace {

std::vector<tv::model::SymbolRow> earlier_rows() {
    tv::model::SymbolRow row{.sym = "EARLIER",
                             .name = "a name longer than the string's own room",
                             .last = 1,
                             .chg = 2,
                             .vol = 3,
                             .rvol = 4,
                             .float_ = 5,
                             .gap = 6,
                             .hod = 7,
                             .hodc = 8,
                             .dvol = 9,
                             .mcap = 10,
                             .sector = "Sector",
                             .tc = 11,
                             .vpm = 12};
    return {row, row};
}

}  // namespace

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
        // Read into rows of an earlier message, whose every member is set, the
        // same text gives the same message.
        const std::optional<tv::feed::WsMessage> reusing = tv::feed::decode_usual_message(text, earlier_rows());
        if (!reusing || !(*reusing == *usual)) __builtin_trap();
    }
    return 0;
}
