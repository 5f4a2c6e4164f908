#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <boost/json/basic_parser.hpp>

#include "feed/decode/decode.hpp"
#include "feed/decode/json_events.hpp"
#include "feed/decode/member_store.hpp"
#include "feed/decode/message_tag.hpp"
#include "feed/decode/rejection_reasons.hpp"

namespace tv::feed {

// The general reader: an event handler for boost::json::basic_parser that
// builds the rows of one feed message straight from the parse events, with no
// DOM in between, and applies every rule of the message format as the events
// arrive. It reads any text and gives every rejection its reason; the other
// readers agree with it by the rule in fuzz/decode_fuzz.cpp.
//
// The tag may follow "symbols", so while it is unknown the rows are decoded
// tentatively: the first row error is remembered rather than raised, and
// judged when the message object ends (a ping ignores it, a snapshot or an
// update is rejected by it). What a value is stored as comes from the row
// table (member_store.hpp); what a rejection says, from rejection_reasons.hpp.
class GeneralReader : public JsonEventsIgnored {
public:
    bool on_object_begin(error_code& ec);
    bool on_object_end(std::size_t, error_code& ec);
    bool on_array_begin(error_code& ec);
    bool on_array_end(std::size_t, error_code& ec);
    bool on_key_part(string_view s, std::size_t, error_code& ec);
    bool on_key(string_view s, std::size_t, error_code& ec);
    bool on_string_part(string_view s, std::size_t, error_code& ec);
    bool on_string(string_view s, std::size_t, error_code& ec);
    bool on_number_part(string_view s, error_code& ec);
    bool on_int64(std::int64_t i, string_view s, error_code& ec);
    bool on_uint64(std::uint64_t u, string_view s, error_code& ec);
    bool on_double(double, string_view s, error_code& ec);
    bool on_bool(bool, error_code& ec);
    bool on_null(error_code& ec);

    // Why the handler stopped the parse; empty when it did not.
    const std::string& failure() const { return failure_; }

    // The length of the whole message text, from which the row list's
    // capacity is guessed before its first row.
    void set_text_size(std::size_t bytes) { text_size_ = bytes; }

    // The decoded message, once the parser is done without error.
    WsMessage take_message();

private:
    enum class Level : std::uint8_t { top, message, rows, row, done };
    using Tag = MessageTag;

    // What the value now starting means at the current position.
    enum class Slot : std::uint8_t {
        skip,           // read by nobody; only has to be well-formed
        message,        // the top-level value
        tag,            // value of "type", or first element of a message array
        symbols,        // the row list
        row,            // an element of the row list
        member,         // a row member; `member_` says which
        extra_element,  // an element a message array must not have
        extra_member,   // an element of a row array past the last member
    };

    Slot begin_value();
    Slot partial_value();
    Slot finish_value();

    bool begin_container(Found found, error_code& ec);
    bool end_container(error_code& ec);
    // `last_part` ends the number's text; earlier parts are in `value_parts_`.
    bool number(JsonNumber value, string_view last_part, error_code& ec);
    bool message_key(std::string_view key, error_code& ec);
    bool row_key(std::string_view key, error_code& ec);
    bool unexpected(Slot slot, Found found, error_code& ec);

    void start_row(bool positional);
    bool end_row(error_code& ec);
    bool end_message_object(error_code& ec);
    bool end_message_array(error_code& ec);
    bool take_tag(std::string_view text, error_code& ec);
    std::size_t row_index() const { return level_ == Level::row ? rows_.size() - 1 : rows_.size(); }
    bool tag_decided() const { return tag_ == Tag::snapshot || tag_ == Tag::update; }

    bool fail(std::string reason, error_code& ec);
    bool message_error(std::string reason, std::size_t open_containers, error_code& ec);
    bool row_error(const std::string& reason, std::size_t open_containers, error_code& ec);
    bool member_error(const std::string& reason, std::size_t open_containers, error_code& ec);
    const RowMember& member() const { return row_members[member_]; }

    Level level_ = Level::top;
    bool message_is_array_ = false;
    bool row_is_array_ = false;
    bool partial_ = false;  // a string or number is arriving in parts
    bool symbols_seen_ = false;
    bool tag_seen_ = false;
    Tag tag_ = Tag::unknown;
    Slot pending_ = Slot::skip;  // meaning of the value after the current key
    Slot partial_slot_ = Slot::skip;
    int member_ = 0;
    std::uint32_t skip_depth_ = 0;  // open containers of a skipped value
    std::size_t element_ = 0;       // elements so far in the message array
    std::size_t row_element_ = 0;   // elements so far in the current row array
    MemberMask seen_ = 0;
    std::string key_parts_;
    std::string value_parts_;  // tag text or number text arriving in parts
    std::string deferred_;     // first error met while the tag was unknown
    std::string failure_;
    std::vector<model::SymbolRow> rows_;
    std::size_t text_size_ = 0;
};

}  // namespace tv::feed

// Instantiated once, beside the handler, so the parser's calls into it inline.
extern template class boost::json::basic_parser<tv::feed::GeneralReader>;
