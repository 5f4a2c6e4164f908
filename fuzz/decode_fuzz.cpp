// The rule the decoder's three readers share, written here once, where any
// bytes are held to it:
// - the general reader (general_reader.hpp, driven by decode_parts.hpp) reads
//   any text, and its verdict is the text's: a message, or a rejection that
//   says why;
// - the usual reader (usual_reader.hpp) reads only valid texts of the shape
//   the server sends and returns nothing for any other: it rejects nothing,
//   and what it reads is the general reader's message for the same text, also
//   when it reads into the rows of an earlier message;
// - the streamed reader (streamed_reader.hpp), given the text in any pieces,
//   gives the general reader's verdict and message for the whole text; only a
//   rejection's reason and byte may differ.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include "feed/decode/decode.hpp"
#include "feed/decode/decode_parts.hpp"
#include "feed/decode/streamed_reader.hpp"
#include "feed/decode/usual_reader.hpp"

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

// The message of a streamed decode, in pieces and with a row limit that the
// text's length chooses, so that rows are handed over at varied points.
std::optional<tv::feed::WsMessage> streamed(std::string_view text) {
    tv::feed::StreamedReader stream(1 + text.size() % 97);
    const std::size_t piece = 1 + text.size() % 13;
    for (std::size_t at = 0; at < text.size(); at += piece) stream.append(text.substr(at, piece));
    tv::feed::StreamedMessage outcome = stream.finish();
    if (auto* staged = std::get_if<tv::feed::StagedSnapshot>(&outcome))
        return tv::feed::Snapshot{staged->rows.records()};
    auto* message = std::get_if<tv::feed::WsMessage>(&std::get<tv::feed::DecodeResult>(outcome));
    if (message == nullptr) return std::nullopt;
    return *message;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const tv::feed::DecodeResult result = tv::feed::decode_message(text);
    if (const auto* rejection = std::get_if<tv::feed::Rejection>(&result)) {
        if (rejection->reason.empty()) __builtin_trap();  // every rejection says why
    }
    const auto* whole = std::get_if<tv::feed::WsMessage>(&result);
    const std::optional<tv::feed::WsMessage> in_pieces = streamed(text);
    if (in_pieces.has_value() != (whole != nullptr) || (whole != nullptr && !(*whole == *in_pieces))) __builtin_trap();
    if (const std::optional<tv::feed::WsMessage> usual = tv::feed::read_usual_message(text)) {
        const tv::feed::DecodeResult general = tv::feed::decode_message_parts({&text, 1});
        const auto* message = std::get_if<tv::feed::WsMessage>(&general);
        if (message == nullptr || !(*message == *usual)) __builtin_trap();
        // Read into rows of an earlier message, whose every member is set, the
        // same text gives the same message.
        const std::optional<tv::feed::WsMessage> reusing = tv::feed::read_usual_message(text, earlier_rows());
        if (!reusing || !(*reusing == *usual)) __builtin_trap();
    }
    return 0;
}
