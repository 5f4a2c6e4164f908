/*
 * A Boost.JSON parser handler that builds a WsMessage directly from the parser's events, without
 * building a JSON tree. level_ records how deep the reader is (message, row list, row), and each
 * value asks begin_value for its Slot, which says what that value must be there. Values split
 * across parts are gathered in key_parts_, value_parts_ or the row's own text, with partial_
 * keeping the slot for the value's later pieces. Unwanted values are skipped by counting open
 * containers in skip_depth_. A failure stores its reason and sets an error code that stops the
 * parser; take_message is valid only after a parse that succeeded.
 */
#include "feed/decode/general_reader.hpp"

#include <bit>
#include <boost/json/basic_parser_impl.hpp>
#include <boost/system/errc.hpp>

// The parser template's code comes from basic_parser_impl.hpp, included only here, and is compiled
// for this handler in this file.
template class boost::json::basic_parser<tv::feed::GeneralReader>;
template boost::json::basic_parser<tv::feed::GeneralReader>::basic_parser(const boost::json::parse_options&);

namespace tv::feed {

namespace {

// How many containers a value opens at the point it is found; added to the count to skip when that
// value is rejected.
std::size_t container_count(Found found) { return found == Found::object || found == Found::array ? 1 : 0; }

}  // namespace

WsMessage GeneralReader::take_message() {
    switch (tag_) {
        // The rows are moved out. Every other tag gives a Ping.
        case Tag::snapshot: return Snapshot{std::move(rows_)};
        case Tag::update: return Update{std::move(rows_)};
        default: return Ping{};
    }
}

// ---- where a value belongs

GeneralReader::Slot GeneralReader::begin_value() {
    switch (level_) {
        case Level::top: return Slot::message;
        case Level::message:
            // In an object the slot was set by the key just read.
            if (!message_is_array_) return pending_;
            // In a positional message element 0 is the type, element 1 is the row list only when
            // tag_decided() holds, and every other element is an extra one.
            switch (element_++) {
                case 0: return Slot::tag;
                case 1: return tag_decided() ? Slot::symbols : Slot::extra_element;
                default: return Slot::extra_element;
            }
        case Level::rows: return Slot::row;
        case Level::row:
            if (!row_is_array_) return pending_;
            // A positional row fills the table's members in order; elements past the table's size
            // are counted and reported as extra.
            if (row_element_ < row_member_count) {
                member_ = static_cast<int>(row_element_++);
                return Slot::member;
            }
            ++row_element_;
            return Slot::extra_member;
        case Level::done: break;
    }
    // Once the message has closed, or at any level not listed, values are skipped.
    return Slot::skip;
}

GeneralReader::Slot GeneralReader::partial_value() {
    // The first piece of a split string or number decides its slot; later pieces and the final
    // event reuse it, so element_ and row_element_ advance once per value.
    if (!partial_) {
        partial_ = true;
        partial_slot_ = begin_value();
    }
    return partial_slot_;
}

GeneralReader::Slot GeneralReader::finish_value() {
    if (partial_) {
        partial_ = false;
        return partial_slot_;
    }
    return begin_value();
}

// ---- failures

bool GeneralReader::fail(std::string reason, error_code& ec) {
    failure_ = std::move(reason);
    // Any error code stops the parser; a non-empty failure_ tells the caller the reason is this
    // reader's and not a syntax error.
    ec = boost::system::errc::make_error_code(boost::system::errc::invalid_argument);
    return false;
}

// An error inside "symbols" rejects a snapshot or an update at once. While the
// tag is unknown the message may still turn out a ping, which ignores
// "symbols": remember the first error and skip the rest of the row list.
bool GeneralReader::message_error(std::string reason, std::size_t open_containers, error_code& ec) {
    if (tag_ != Tag::unknown) return fail(std::move(reason), ec);
    // Only the first error is kept; later ones in the skipped list are not seen.
    if (deferred_.empty()) deferred_ = std::move(reason);
    level_ = Level::message;
    // Skipping ends when the open containers close, back at message level. Example: an object
    // where a row member belongs gives 2 + 1 = 3, closed by the object's, the row's and the row
    // list's ends.
    skip_depth_ = static_cast<std::uint32_t>(open_containers);
    partial_ = false;
    return true;
}

bool GeneralReader::row_error(const std::string& reason, std::size_t open_containers, error_code& ec) {
    return message_error(reason::in_row(row_index(), reason), open_containers, ec);
}

bool GeneralReader::member_error(const std::string& reason, std::size_t open_containers, error_code& ec) {
    return row_error(reason::in_member(member().key, reason), open_containers, ec);
}

bool GeneralReader::unexpected(Slot slot, Found found, error_code& ec) {
    const std::size_t opened = container_count(found);
    switch (slot) {
        case Slot::skip: return true;
        case Slot::message: return fail(reason::message_not_container(found), ec);
        case Slot::tag:
            // An array message must start with its type, and an object's "type" value must be a
            // string.
            return fail(message_is_array_ ? reason::type_not_first(found) : reason::type_not_string(found), ec);
        case Slot::symbols:
            if (message_is_array_) return fail(reason::row_list_not_second(found), ec);
            return message_error(reason::row_list_not_array(found), opened, ec);
        // One for the row list, plus the value's own container if it opened one.
        case Slot::row: return row_error(reason::row_not_container(found), 1 + opened, ec);
        case Slot::member: return member_error(reason::member_not_of_kind(member().kind, found), 2 + opened, ec);
        case Slot::extra_element: return fail(reason::extra_message_element(tag_ == Tag::ping), ec);
        case Slot::extra_member: return row_error(reason::row_array_too_long(), 2 + opened, ec);
    }
    return fail(reason::unexpected(found), ec);
}

// ---- containers

bool GeneralReader::on_object_begin(error_code& ec) {
    if (skip_depth_ != 0) {
        ++skip_depth_;
        return true;
    }
    return begin_container(Found::object, ec);
}

bool GeneralReader::on_array_begin(error_code& ec) {
    if (skip_depth_ != 0) {
        ++skip_depth_;
        return true;
    }
    return begin_container(Found::array, ec);
}

bool GeneralReader::begin_container(Found found, error_code& ec) {
    const Slot slot = begin_value();
    switch (slot) {
        // Depth 1 for this container; nested begins and ends move the count until it closes.
        case Slot::skip: skip_depth_ = 1; return true;
        case Slot::message:
            level_ = Level::message;
            message_is_array_ = found == Found::array;
            return true;
        case Slot::symbols:
            // A "symbols" object falls to `unexpected`, which defers the error while the type is
            // unknown.
            if (found != Found::array) break;
            level_ = Level::rows;
            // A full row takes about as many bytes of text as a SymbolRow takes of
            // memory: one allocation for the usual snapshot instead of a dozen
            // growth steps moving every row, and never more memory than the text.
            if (rows_.empty()) rows_.reserve(text_size_ / sizeof(model::SymbolRow));
            return true;
        case Slot::row: start_row(found == Found::array); return true;
        default: break;
    }
    return unexpected(slot, found, ec);
}

bool GeneralReader::on_object_end(std::size_t, error_code& ec) {
    if (skip_depth_ != 0) {
        --skip_depth_;
        return true;
    }
    return end_container(ec);
}

bool GeneralReader::on_array_end(std::size_t, error_code& ec) {
    if (skip_depth_ != 0) {
        --skip_depth_;
        return true;
    }
    return end_container(ec);
}

// The parser pairs every end with its begin, so the level tells which
// container closes.
bool GeneralReader::end_container(error_code& ec) {
    switch (level_) {
        case Level::message: return message_is_array_ ? end_message_array(ec) : end_message_object(ec);
        // The row list has closed; further keys and values belong to the message again.
        case Level::rows: level_ = Level::message; return true;
        case Level::row: return end_row(ec);
        default: return true;
    }
}

void GeneralReader::start_row(bool positional) {
    // The row is added before its members are read, so each member writes into rows_.back().
    rows_.emplace_back();
    level_ = Level::row;
    row_is_array_ = positional;
    row_element_ = 0;
    // seen_ has one bit per table member met as a key in an object row.
    seen_ = 0;
}

bool GeneralReader::end_row(error_code& ec) {
    if (row_is_array_) {
        if (row_element_ != row_member_count) return row_error(reason::row_array_size(row_element_), 1, ec);
    } else if (const MemberMask missing = required_members & MemberMask(~seen_); missing != 0) {
        // The row has already closed, so only the row list remains open.
        return row_error(reason::missing_key(row_members[std::countr_zero(missing)].key), 1, ec);
    }
    level_ = Level::rows;
    return true;
}

bool GeneralReader::end_message_object(error_code& ec) {
    level_ = Level::done;
    // Order of checks: a missing type first; a ping then passes whatever "symbols" held; a
    // deferred row error comes before a missing "symbols".
    if (!tag_seen_) return fail(reason::missing_key("type"), ec);
    if (tag_ == Tag::ping) return true;
    if (!deferred_.empty()) return fail(std::move(deferred_), ec);
    if (!symbols_seen_) return fail(reason::missing_key("symbols"), ec);
    return true;
}

bool GeneralReader::end_message_array(error_code& ec) {
    level_ = Level::done;
    if (element_ == 0) return fail(reason::empty_message_array(), ec);
    // A known tag with no row list after it.
    if (tag_decided() && element_ < 2) return fail(reason::message_array_without_rows(), ec);
    return true;
}

// ---- keys

bool GeneralReader::on_key_part(string_view s, std::size_t, error_code&) {
    // Pieces of a long key gather here; on_key brings the final piece.
    if (skip_depth_ == 0) key_parts_.append(s.data(), s.size());
    return true;
}

bool GeneralReader::on_key(string_view s, std::size_t, error_code& ec) {
    if (skip_depth_ != 0) return true;
    std::string_view key(s.data(), s.size());
    if (!key_parts_.empty()) {
        key_parts_.append(key);
        key = key_parts_;
    }
    const bool ok = level_ == Level::row ? row_key(key, ec) : message_key(key, ec);
    key_parts_.clear();
    return ok;
}

bool GeneralReader::message_key(std::string_view key, error_code& ec) {
    // Reset first, so the value of an unknown key is skipped.
    pending_ = Slot::skip;
    if (key == "type") {
        if (tag_seen_) return fail(reason::key_twice("type"), ec);
        tag_seen_ = true;
        pending_ = Slot::tag;
        return true;
    }
    // Once the tag says ping, "symbols" is an ordinary key and its value is skipped.
    if (key == "symbols" && tag_ != Tag::ping) {
        if (symbols_seen_) return message_error(reason::key_twice("symbols"), 0, ec);
        symbols_seen_ = true;
        pending_ = Slot::symbols;
    }
    return true;
}

bool GeneralReader::row_key(std::string_view key, error_code& ec) {
    pending_ = Slot::skip;
    const int index = find_row_member(key);
    // Keys outside the table are allowed and their values skipped.
    if (index == no_member) return true;
    const auto bit = MemberMask(1u << index);
    // A repeated key leaves the row list and the row open, hence 2.
    if ((seen_ & bit) != 0) return row_error(reason::key_twice(key), 2, ec);
    seen_ |= bit;
    member_ = index;
    pending_ = Slot::member;
    return true;
}

// ---- strings

bool GeneralReader::on_string_part(string_view s, std::size_t, error_code&) {
    if (skip_depth_ != 0) return true;
    const Slot slot = partial_value();
    // Text pieces go straight into the row's text; tag pieces gather for take_tag; other pieces
    // are dropped and the value is judged at its final event.
    if (slot == Slot::member && member().kind == MemberKind::text)
        text_to_fill(rows_.back(), member()).append(s.data(), s.size());
    else if (slot == Slot::tag)
        value_parts_.append(s.data(), s.size());
    return true;
}

bool GeneralReader::on_string(string_view s, std::size_t, error_code& ec) {
    if (skip_depth_ != 0) return true;
    const Slot slot = finish_value();
    switch (slot) {
        case Slot::skip: return true;
        case Slot::member:
            // A string where a non-text member belongs is reported by `unexpected`.
            if (member().kind != MemberKind::text) break;
            text_to_fill(rows_.back(), member()).append(s.data(), s.size());
            return true;
        case Slot::tag: {
            // An unsplit tag is read in place, without a copy.
            if (value_parts_.empty()) return take_tag({s.data(), s.size()}, ec);
            value_parts_.append(s.data(), s.size());
            const bool ok = take_tag(value_parts_, ec);
            value_parts_.clear();
            return ok;
        }
        default: break;
    }
    return unexpected(slot, Found::string, ec);
}

bool GeneralReader::take_tag(std::string_view text, error_code& ec) {
    tag_ = message_tag(text);
    if (tag_ == Tag::unknown) return fail(reason::unknown_type(text), ec);
    return true;
}

// ---- numbers, booleans, null

bool GeneralReader::on_number_part(string_view s, error_code&) {
    if (skip_depth_ != 0) return true;
    // Called to fix the slot at the first piece; the pieces themselves always gather.
    partial_value();
    value_parts_.append(s.data(), s.size());
    return true;
}

bool GeneralReader::on_int64(std::int64_t i, string_view s, error_code& ec) {
    if (skip_depth_ != 0) return true;
    return number({.form = JsonNumber::Form::signed_integer, .i = i}, s, ec);
}

bool GeneralReader::on_uint64(std::uint64_t u, string_view s, error_code& ec) {
    if (skip_depth_ != 0) return true;
    return number({.form = JsonNumber::Form::unsigned_integer, .u = u}, s, ec);
}

bool GeneralReader::on_double(double d, string_view s, error_code& ec) {
    if (skip_depth_ != 0) return true;
    return number({.form = JsonNumber::Form::floating, .d = d}, s, ec);
}

bool GeneralReader::number(JsonNumber value, string_view last_part, error_code& ec) {
    const Slot slot = finish_value();
    // The pieces of a skipped number are dropped so they cannot join the next number.
    if (slot == Slot::skip) {
        value_parts_.clear();
        return true;
    }
    // The event gives only the last piece of the number's text; joined with earlier pieces,
    // store_number and the error text see the whole literal.
    value.text = std::string_view(last_part.data(), last_part.size());
    if (!value_parts_.empty()) {
        value_parts_.append(value.text);
        value.text = value_parts_;
    }
    bool ok = true;
    if (slot != Slot::member)
        ok = unexpected(slot, Found::number, ec);
    else if (!store_number(rows_.back(), member(), value))
        ok = member_error(reason::number_not_of_kind(member().kind, value.text), 2, ec);
    value_parts_.clear();
    return ok;
}

bool GeneralReader::on_bool(bool, error_code& ec) {
    if (skip_depth_ != 0) return true;
    // No slot takes a boolean: anywhere other than a skipped place it is an error.
    return unexpected(begin_value(), Found::boolean, ec);
}

bool GeneralReader::on_null(error_code& ec) {
    if (skip_depth_ != 0) return true;
    const Slot slot = begin_value();
    // An optional member written null stays absent.
    if (slot == Slot::member && !member().required) return true;
    // A required member given null, or a null anywhere else, is reported here.
    return unexpected(slot, Found::null, ec);
}

}  // namespace tv::feed
