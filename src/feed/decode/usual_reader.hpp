#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "feed/decode/ws_message.hpp"

namespace tv::feed {

// The usual reader: decodes a message of the shape the server sends, reading
// the text once with the row table's keys and kinds in mind: an object of
// "type" and "symbols" (in either order) whose rows are objects of the table's
// keys, or a ping object of "type" alone, with no other key. Returns empty for
// any other text, valid or not, which the general reader then decides. It
// agrees with the other readers by the rule in fuzz/decode_fuzz.cpp.
// `reused` may hold the rows of an earlier message: the rows are read into
// them, reusing their storage.
std::optional<WsMessage> read_usual_message(std::string_view text, std::vector<model::SymbolRow>&& reused = {});

// Reads one row of such a message from the start of `text` (whitespace before
// it allowed) into `row`, whose every member is written or emptied, as the
// reader above reads each row. Returns the bytes the row took, or 0 when the
// text there is not a row of the usual shape, or ends before the row does:
// bytes past the end are never read, so a row that is whole in `text` reads
// as it does in the whole message.
std::size_t read_usual_row(std::string_view text, model::SymbolRow& row);

}  // namespace tv::feed
