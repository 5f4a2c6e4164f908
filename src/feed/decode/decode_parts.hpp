#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string_view>

#include "feed/decode/decode.hpp"

namespace tv::feed {

// The general decoder: the general reader (general_reader.hpp) under
// Boost.JSON's parser, for any text. Decodes one message whose text arrives
// as consecutive parts, exactly as `decode_message` decodes their concatenation. Strings, keys and numbers may
// be cut anywhere between parts.
DecodeResult decode_message_parts(std::span<const std::string_view> parts);

// The same decoder fed one part at a time, for a text that is never whole:
// each part can be dropped once written.
class PartsDecoder {
public:
    // `text_size` is the whole text's length when known, or a guess: only the
    // room reserved for rows depends on it.
    explicit PartsDecoder(std::size_t text_size);
    ~PartsDecoder();
    PartsDecoder(const PartsDecoder&) = delete;
    PartsDecoder& operator=(const PartsDecoder&) = delete;

    // Feeds the next part; `last` when no part follows. Parts written once the
    // text is known to be rejected are not read.
    void write(std::string_view part, bool last);
    // The outcome, once the last part is written.
    DecodeResult finish();

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace tv::feed
