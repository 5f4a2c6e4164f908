#include "feed/decode/decode.hpp"

#include <new>

#include <boost/json/parse_options.hpp>

#include "feed/decode/decode_parts.hpp"
#include "feed/decode/message_handler.hpp"
#include "feed/decode/usual_message.hpp"

namespace tv::feed {

namespace {

// Arrays and objects nest at most this deep, the top-level value counting.
constexpr std::size_t max_nesting = 127;

bool is_json_whitespace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

Rejection out_of_memory() { return Rejection{"message too large for the memory available"}; }

Rejection trailing_content(std::size_t offset) {
    return Rejection{"unexpected character after the message at byte " + std::to_string(offset), offset};
}

}  // namespace

DecodeResult decode_message(std::string_view text) { return decode_message(text, {}); }

// The message the server sends is read by a reader that knows its shape; any
// other text, and every rejection, goes through the general decoder.
DecodeResult decode_message(std::string_view text, std::vector<model::SymbolRow>&& reused) {
    try {
        if (std::optional<WsMessage> message = decode_usual_message(text, std::move(reused)))
            return std::move(*message);
    } catch (const std::bad_alloc&) {
        return out_of_memory();
    }
    return decode_message_parts({&text, 1});
}

DecodeResult decode_message_parts(std::span<const std::string_view> parts) {
    boost::json::parse_options options;
    options.max_depth = max_nesting;
    boost::json::basic_parser<MessageHandler> parser(options);
    std::size_t text_size = 0;
    for (const std::string_view part : parts) text_size += part.size();
    parser.handler().set_text_size(text_size);
    const std::string_view no_text;
    if (parts.empty()) parts = {&no_text, 1};
    std::size_t offset = 0;
    try {
        for (std::size_t i = 0; i < parts.size(); ++i) {
            const std::string_view part = parts[i];
            const bool more = i + 1 < parts.size();
            if (parser.done()) {
                // Past the value only whitespace may follow, in any part.
                for (std::size_t at = 0; at < part.size(); ++at)
                    if (!is_json_whitespace(part[at])) return trailing_content(offset + at);
                offset += part.size();
                continue;
            }
            boost::json::error_code ec;
            const std::size_t used = parser.write_some(more, part.data(), part.size(), ec);
            if (ec) {
                const std::size_t at = offset + used;
                if (!parser.handler().failure().empty()) return Rejection{parser.handler().failure(), at};
                return Rejection{"invalid JSON at byte " + std::to_string(at) + ": " + ec.message(), at};
            }
            if (used < part.size()) return trailing_content(offset + used);
            offset += part.size();
        }
        if (!parser.done()) {
            return Rejection{"invalid JSON at byte " + std::to_string(offset) + ": incomplete JSON", offset};
        }
        return parser.handler().take_message();
    } catch (const std::bad_alloc&) {
        return out_of_memory();
    }
}

}  // namespace tv::feed
