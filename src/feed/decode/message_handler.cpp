/*
 * Builds one feed message (a snapshot, an update or a ping) straight from the events of
 * boost::json::basic_parser. Container events move `level_` through top, message, rows, row and
 * done, and `begin_value` turns that level, the pending key or the element position into a `Slot`
 * that says what each value means. `skip_depth_` counts the open containers of an ignored value,
 * and while it is non-zero every event returns at once. Errors go through `fail`, which stops the
 * parse. While the type is unknown, an error inside "symbols" goes through `message_error`, which
 * defers it and skips the row list; `end_message_object` judges it later. `take_message` moves the
 * rows out once parsing has succeeded.
 */
#include "feed/decode/message_handler.hpp"

#include <bit>
#include <boost/json/basic_parser_impl.hpp>
#include <boost/system/errc.hpp>

#include "feed/decode/number_text.hpp"
#include "feed/decode/reason_text.hpp"

// Explicit instantiation of the parser and of its parse_options constructor for this handler, so
// the parser's template code is compiled in this file.
template class boost::json::basic_parser<tv::feed::MessageHandler>;
template boost::json::basic_parser<tv::feed::MessageHandler>::basic_parser(const boost::json::parse_options&);

namespace tv::feed {

namespace {

using Found = MessageHandler::Found;

// Words for the kind of value found, used in the "found ..." half of a rejection reason.
const char* found_words(Found found) {
    switch (found) {
    case Found::object: return "an object";
    case Found::array: return "an array";
    case Found::string: return "a string";
    case Found::number: return "a number";
    case Found::boolean: return "a boolean";
    case Found::null: return "null";
    }
    return "a value";
}

// Words for what a field kind accepts; the count32 range here is the same range set_field_number
// checks.
const char* expected_words(FieldKind kind) {
    switch (kind) {
    case FieldKind::text: return "a string";
    case FieldKind::float64: return "a number";
    case FieldKind::int64: return "an integer";
    case FieldKind::count32: return "an integer from 0 to 4294967295";
    }
    return "a value";
}

// The begin event of an object or array has already been taken when its error is raised, so
// skipping must also swallow its matching end; scalars open nothing.
std::size_t container_count(Found found) { return found == Found::object || found == Found::array ? 1 : 0; }

// Field indices map to members by position in row_fields: 0 is sym, 1 is name, and any other text
// index is sector. An optional member is emplaced empty on first use so string parts can be
// appended to it.
std::string& text_member(model::SymbolRow& row, int field) {
    switch (field) {
    case 0: return row.sym;
    case 1: return row.name ? *row.name : row.name.emplace();
    default: return row.sector ? *row.sector : row.sector.emplace();
    }
}

// Any float64 field index not listed falls to mcap, so this switch must agree with the order of
// row_fields.
void set_double(model::SymbolRow& row, int field, double value) {
    switch (field) {
    case 2: row.last = value; break;
    case 3: row.chg = value; break;
    case 5: row.rvol = value; break;
    case 7: row.gap = value; break;
    case 8: row.hod = value; break;
    case 10: row.dvol = value; break;
    default: row.mcap = value; break;
    }
}

// Any int64 field index not listed falls to vpm; count32 is stored directly in set_field_number,
// not here.
void set_integer(model::SymbolRow& row, int field, std::int64_t value) {
    switch (field) {
    case 4: row.vol = value; break;
    case 6: row.float_ = value; break;
    case 13: row.tc = value; break;
    default: row.vpm = value; break;
    }
}

std::string quoted_key(std::string_view key) { return "key \"" + std::string(key) + "\""; }

}  // namespace

// A tag that is not snapshot or update gives a Ping with no rows. After the other two cases
// `rows_` is moved from.
WsMessage MessageHandler::take_message() {
    switch (tag_) {
    case Tag::snapshot: return Snapshot{std::move(rows_)};
    case Tag::update: return Update{std::move(rows_)};
    default: return Ping{};
    }
}

// ---- where a value belongs

MessageHandler::Slot MessageHandler::begin_value() {
    // Must run exactly once per value, because it advances `element_` and `row_element_`;
    // partial_value and finish_value ensure that for values that arrive in parts.
    switch (level_) {
    case Level::top:
        return Slot::message;
    case Level::message:
        if (!message_is_array_) return pending_;
        // For a message array ["update", [rows], x], element 0 is the tag, element 1 is the row
        // list, and element 2 is extra.
        switch (element_++) {
        case 0: return Slot::tag;
        // A ping has no row list, so its second element is extra. A missing or unrecognised first
        // element has already failed the parse.
        case 1: return tag_decided() ? Slot::symbols : Slot::extra_element;
        default: return Slot::extra_element;
        }
    case Level::rows:
        return Slot::row;
    case Level::row:
        if (!row_is_array_) return pending_;
        // Position n of a row array is field n. A value past the end still counts, so the element
        // count stays right.
        if (row_element_ < row_field_count) {
            field_ = static_cast<int>(row_element_++);
            return Slot::field;
        }
        ++row_element_;
        return Slot::extra_field;
    // Every value is skipped once the message has closed.
    case Level::done:
        break;
    }
    return Slot::skip;
}

// The first part of a string or number fixes its slot, and later parts reuse it, so begin_value
// counts the value once.
MessageHandler::Slot MessageHandler::partial_value() {
    if (!partial_) {
        partial_ = true;
        partial_slot_ = begin_value();
    }
    return partial_slot_;
}

// Ends a value: gives back the slot fixed by its parts, or finds one now for a value that came
// whole.
MessageHandler::Slot MessageHandler::finish_value() {
    if (partial_) {
        partial_ = false;
        return partial_slot_;
    }
    return begin_value();
}

// ---- failures

bool MessageHandler::fail(std::string reason, error_code& ec) {
    // Returning false with `ec` set stops the parser; `failure_` keeps the reason for the caller.
    failure_ = std::move(reason);
    ec = boost::system::errc::make_error_code(boost::system::errc::invalid_argument);
    return false;
}

// An error inside "symbols" rejects a snapshot or an update at once. While the
// tag is unknown the message may still turn out a ping, which ignores
// "symbols": remember the first error and skip the rest of the row list.
bool MessageHandler::message_error(std::string reason, std::size_t open_containers, error_code& ec) {
    // The tag is known, so the error rejects at once. In a message array the row list is only
    // reached after a snapshot or update tag, so it always lands here.
    if (tag_ != Tag::unknown) return fail(std::move(reason), ec);
    // Only the first error is kept. `open_containers` is how many open containers the skip must
    // still close. For example, an array given for a row member means 3: the value array, the row
    // object and the row list. Once their ends are counted down, the message level resumes with
    // the row list closed.
    if (deferred_.empty()) deferred_ = std::move(reason);
    level_ = Level::message;
    skip_depth_ = static_cast<std::uint32_t>(open_containers);
    partial_ = false;
    return true;
}

// Names the row by its position in the list: during a row it is the last row pushed, so an error
// in the third row reads "row 2: ...".
bool MessageHandler::row_error(std::string reason, std::size_t open_containers, error_code& ec) {
    return message_error("row " + std::to_string(row_index()) + ": " + reason, open_containers, ec);
}

bool MessageHandler::field_error(std::string reason, std::size_t open_containers, error_code& ec) {
    return row_error(quoted_key(row_fields[field_].key) + ": " + reason, open_containers, ec);
}

// Each slot that cannot take the found value gets its own reason. A row adds 1 for the row list,
// and a field adds 2 for the row and the row list, on top of what the value itself opened.
bool MessageHandler::unexpected(Slot slot, Found found, error_code& ec) {
    const std::string what = found_words(found);
    const std::size_t opened = container_count(found);
    switch (slot) {
    case Slot::skip:
        return true;
    case Slot::message:
        return fail("message: expected an object or an array, found " + what, ec);
    case Slot::tag:
        return fail(message_is_array_ ? "message array: expected the type string first, found " + what
                                      : "key \"type\": expected a string, found " + what,
                    ec);
    case Slot::symbols:
        if (message_is_array_) return fail("message array: expected the row list, found " + what, ec);
        return message_error("key \"symbols\": expected an array, found " + what, opened, ec);
    case Slot::row:
        return row_error("expected an object or an array, found " + what, 1 + opened, ec);
    case Slot::field:
        return field_error(std::string("expected ") + expected_words(row_fields[field_].kind) + ", found " + what,
                           2 + opened, ec);
    case Slot::extra_element:
        return fail(tag_ == Tag::ping ? "message array: \"ping\" takes no further value"
                                      : "message array: more than the type and the row list",
                    ec);
    case Slot::extra_field:
        return row_error("array has more than 15 values", 2 + opened, ec);
    }
    return fail("unexpected " + what, ec);
}

// ---- containers

bool MessageHandler::on_object_begin(error_code& ec) {
    // Inside a skipped value only nesting is counted, so its closing brackets can be matched.
    if (skip_depth_ != 0) {
        ++skip_depth_;
        return true;
    }
    return begin_container(Found::object, ec);
}

bool MessageHandler::on_array_begin(error_code& ec) {
    if (skip_depth_ != 0) {
        ++skip_depth_;
        return true;
    }
    return begin_container(Found::array, ec);
}

// A skipped container starts its count at 1, so its own end brings the count back to 0.
bool MessageHandler::begin_container(Found found, error_code& ec) {
    const Slot slot = begin_value();
    switch (slot) {
    case Slot::skip:
        skip_depth_ = 1;
        return true;
    case Slot::message:
        level_ = Level::message;
        message_is_array_ = found == Found::array;
        return true;
    case Slot::symbols:
        // "symbols" given as an object falls through to unexpected, which defers or rejects.
        if (found != Found::array) break;
        level_ = Level::rows;
        // A full row takes about as many bytes of text as a SymbolRow takes of
        // memory: one allocation for the usual snapshot instead of a dozen
        // growth steps moving every row, and never more memory than the text.
        if (rows_.empty()) rows_.reserve(text_size_ / sizeof(model::SymbolRow));
        return true;
    case Slot::row:
        start_row(found == Found::array);
        return true;
    default:
        break;
    }
    return unexpected(slot, found, ec);
}

// The end of a container inside a skipped value only lowers the count.
bool MessageHandler::on_object_end(std::size_t, error_code& ec) {
    if (skip_depth_ != 0) {
        --skip_depth_;
        return true;
    }
    return end_container(ec);
}

bool MessageHandler::on_array_end(std::size_t, error_code& ec) {
    if (skip_depth_ != 0) {
        --skip_depth_;
        return true;
    }
    return end_container(ec);
}

// The parser pairs every end with its begin, so the level tells which
// container closes.
bool MessageHandler::end_container(error_code& ec) {
    // Ends at done or top need no action.
    switch (level_) {
    case Level::message:
        return message_is_array_ ? end_message_array(ec) : end_message_object(ec);
    case Level::rows:
        level_ = Level::message;
        return true;
    case Level::row:
        return end_row(ec);
    default:
        return true;
    }
}

// The row is pushed before any of its members, so rows_.back() is always the row being filled.
// `seen_` starts empty for every row.
void MessageHandler::start_row(bool positional) {
    rows_.emplace_back();
    level_ = Level::row;
    row_is_array_ = positional;
    row_element_ = 0;
    seen_ = 0;
}

// A positional row must have exactly row_field_count values. An object row must name every
// required field; countr_zero picks the lowest missing index, so for missing bits 0b101 field 0 is
// reported.
bool MessageHandler::end_row(error_code& ec) {
    if (row_is_array_) {
        if (row_element_ != row_field_count)
            return row_error("array has " + std::to_string(row_element_) + " values, expected 15", 1, ec);
    } else if (const FieldMask missing = required_fields & FieldMask(~seen_); missing != 0) {
        return row_error("missing " + quoted_key(row_fields[std::countr_zero(missing)].key), 1, ec);
    }
    level_ = Level::rows;
    return true;
}

// The checks run in a fixed order. A missing "type" is reported first. A ping then accepts the
// message whatever the row list held. A deferred row error takes precedence over a missing
// "symbols".
bool MessageHandler::end_message_object(error_code& ec) {
    level_ = Level::done;
    if (!tag_seen_) return fail("missing key \"type\"", ec);
    if (tag_ == Tag::ping) return true;
    if (!deferred_.empty()) return fail(std::move(deferred_), ec);
    if (!symbols_seen_) return fail("missing key \"symbols\"", ec);
    return true;
}

// An empty array is rejected. A ping needs only its first element, but a snapshot or update also
// needs the row list.
bool MessageHandler::end_message_array(error_code& ec) {
    level_ = Level::done;
    if (element_ == 0) return fail("empty message array", ec);
    if (tag_decided() && element_ < 2) return fail("message array: missing the row list", ec);
    return true;
}

// ---- keys

bool MessageHandler::on_key_part(string_view s, std::size_t, error_code&) {
    // Key parts are collected only outside skipped values, matching on_key's early return.
    if (skip_depth_ == 0) key_parts_.append(s.data(), s.size());
    return true;
}

// A key split into parts is rebuilt in `key_parts_`, which is cleared after use so the next key
// starts empty.
bool MessageHandler::on_key(string_view s, std::size_t, error_code& ec) {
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

bool MessageHandler::message_key(std::string_view key, error_code& ec) {
    // Clearing `pending_` first means the value of any unrecognised key is skipped.
    pending_ = Slot::skip;
    if (key == "type") {
        if (tag_seen_) return fail("key \"type\" occurs twice", ec);
        tag_seen_ = true;
        pending_ = Slot::tag;
        return true;
    }
    // After a "ping" type, "symbols" is not read, so its value is only checked for syntax.
    if (key == "symbols" && tag_ != Tag::ping) {
        // A second "symbols" is deferred with nothing open. `pending_` stays skip, so its value is
        // ignored.
        if (symbols_seen_) return message_error("key \"symbols\" occurs twice", 0, ec);
        symbols_seen_ = true;
        pending_ = Slot::symbols;
    }
    return true;
}

bool MessageHandler::row_key(std::string_view key, error_code& ec) {
    pending_ = Slot::skip;
    // Unknown row keys are ignored. The field's bit in `seen_` catches duplicates and feeds
    // end_row's check for required fields.
    const int field = find_row_field(key);
    if (field == no_field) return true;
    const auto bit = FieldMask(1u << field);
    // 2 open containers remain to skip: the row object and the row list; the key's value is not
    // open yet.
    if ((seen_ & bit) != 0) return row_error(quoted_key(key) + " occurs twice", 2, ec);
    seen_ |= bit;
    field_ = field;
    pending_ = Slot::field;
    return true;
}

// ---- strings

bool MessageHandler::on_string_part(string_view s, std::size_t, error_code&) {
    // Text parts go straight into the row member and tag parts into `value_parts_`. Parts for any
    // other slot are dropped, and the final on_string reports the mismatch.
    if (skip_depth_ != 0) return true;
    const Slot slot = partial_value();
    if (slot == Slot::field && row_fields[field_].kind == FieldKind::text)
        text_member(rows_.back(), field_).append(s.data(), s.size());
    else if (slot == Slot::tag)
        value_parts_.append(s.data(), s.size());
    return true;
}

bool MessageHandler::on_string(string_view s, std::size_t, error_code& ec) {
    if (skip_depth_ != 0) return true;
    const Slot slot = finish_value();
    switch (slot) {
    case Slot::skip:
        return true;
    case Slot::field:
        if (row_fields[field_].kind != FieldKind::text) break;
        text_member(rows_.back(), field_).append(s.data(), s.size());
        return true;
    case Slot::tag: {
        // A tag that came whole is read without copying.
        if (value_parts_.empty()) return take_tag({s.data(), s.size()}, ec);
        value_parts_.append(s.data(), s.size());
        const bool ok = take_tag(value_parts_, ec);
        value_parts_.clear();
        return ok;
    }
    default:
        break;
    }
    return unexpected(slot, Found::string, ec);
}

// Only the three names are accepted. Any other type string rejects the message, so `tag_` is never
// set from unknown text.
bool MessageHandler::take_tag(std::string_view text, error_code& ec) {
    if (text == "snapshot")
        tag_ = Tag::snapshot;
    else if (text == "update")
        tag_ = Tag::update;
    else if (text == "ping")
        tag_ = Tag::ping;
    else
        return fail("unknown message type " + quote_text(text), ec);
    return true;
}

// ---- numbers, booleans, null

bool MessageHandler::on_number_part(string_view s, error_code&) {
    // Number text is collected for every slot; number() clears it even when the value is skipped.
    if (skip_depth_ != 0) return true;
    partial_value();
    value_parts_.append(s.data(), s.size());
    return true;
}

bool MessageHandler::on_int64(std::int64_t i, string_view s, error_code& ec) {
    if (skip_depth_ != 0) return true;
    return number(Number::signed_integer, i, 0, 0, s, ec);
}

bool MessageHandler::on_uint64(std::uint64_t u, string_view s, error_code& ec) {
    if (skip_depth_ != 0) return true;
    return number(Number::unsigned_integer, 0, u, 0, s, ec);
}

bool MessageHandler::on_double(double d, string_view s, error_code& ec) {
    if (skip_depth_ != 0) return true;
    return number(Number::floating, 0, 0, d, s, ec);
}

// Joins the number's parts into its full text and clears `value_parts_` on every path, so the next
// value starts empty.
bool MessageHandler::number(Number kind, std::int64_t i, std::uint64_t u, double d, string_view last_part,
                            error_code& ec) {
    const Slot slot = finish_value();
    if (slot == Slot::skip) {
        value_parts_.clear();
        return true;
    }
    std::string_view text(last_part.data(), last_part.size());
    if (!value_parts_.empty()) {
        value_parts_.append(text);
        text = value_parts_;
    }
    const bool ok = slot == Slot::field ? set_field_number(kind, i, u, d, text, ec) : unexpected(slot, Found::number, ec);
    value_parts_.clear();
    return ok;
}

// The parser's double is used only when parser_value_is_exact holds; otherwise the text is parsed
// again. Integers are converted directly.
bool MessageHandler::set_field_number(Number kind, std::int64_t i, std::uint64_t u, double d, std::string_view text,
                                      error_code& ec) {
    // "-0" arrives as the integer 0, but it is a floating value.
    if (kind == Number::signed_integer && i == 0 && text.front() == '-') {
        kind = Number::floating;
        d = -0.0;
    }
    model::SymbolRow& row = rows_.back();
    switch (row_fields[field_].kind) {
    case FieldKind::text:
        return field_error("expected a string, found a number", 2, ec);
    case FieldKind::float64: {
        double value = 0;
        if (kind == Number::signed_integer) {
            value = static_cast<double>(i);
        } else if (kind == Number::unsigned_integer) {
            value = static_cast<double>(u);
        } else if (parser_value_is_exact(text)) {
            value = d;
        } else if (const auto parsed = double_from_text(text)) {
            value = *parsed;
        } else {
            return field_error("number " + clip_text(text) + " is beyond the 64-bit float range", 2, ec);
        }
        set_double(row, field_, value);
        return true;
    }
    // Only the signed form fits int64, so "1.0", "-0" and values above the signed 64-bit range are
    // all rejected.
    case FieldKind::int64:
        if (kind == Number::signed_integer) {
            set_integer(row, field_, i);
            return true;
        }
        return field_error(non_integer_reason(text, "-9223372036854775808 to 9223372036854775807"), 2, ec);
    case FieldKind::count32:
        // Only the hodc field is count32; 4294967296 and -1 both fail this check.
        if (kind == Number::signed_integer && i >= 0 && i <= 4294967295) {
            row.hodc = static_cast<std::uint32_t>(i);
            return true;
        }
        return field_error(non_integer_reason(text, "0 to 4294967295"), 2, ec);
    }
    return true;
}

// No field takes a boolean, so every slot that is not skipped rejects one.
bool MessageHandler::on_bool(bool, error_code& ec) {
    if (skip_depth_ != 0) return true;
    return unexpected(begin_value(), Found::boolean, ec);
}

bool MessageHandler::on_null(error_code& ec) {
    if (skip_depth_ != 0) return true;
    const Slot slot = begin_value();
    // An optional member written null stays absent.
    if (slot == Slot::field && !row_fields[field_].required) return true;
    return unexpected(slot, Found::null, ec);
}

}  // namespace tv::feed
