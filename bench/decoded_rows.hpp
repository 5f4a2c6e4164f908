#pragma once

#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "feed/decode/decode.hpp"

// The rows the decoder makes of a feed message text; empty if it was rejected.
inline std::vector<tv::model::SymbolRow> decoded_rows(const std::string& text) {
    tv::feed::DecodeResult result = tv::feed::decode_message(text);
    auto* message = std::get_if<tv::feed::WsMessage>(&result);
    if (message == nullptr) return {};
    if (auto* snapshot = std::get_if<tv::feed::Snapshot>(message)) return std::move(snapshot->symbols);
    if (auto* update = std::get_if<tv::feed::Update>(message)) return std::move(update->symbols);
    return {};
}
