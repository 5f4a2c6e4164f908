/*
 * Finds the keys in a message's rows that the client does not know, and words them for reports.
 * unknown_row_keys runs a boost::json streaming parser with RowKeyScanner as its handler. The
 * scanner keeps a stack of frames to tell row objects from other values. For each key not in
 * feed::row_members it notes the row where the key first appeared, how many rows carry it and the
 * nearest known key. nearest_row_key matches by lowercase equality, by prefix or by edit distance;
 * shown_when_absent and warning_text turn the results into sentences.
 */
#include "client/row_keys.hpp"

#include <algorithm>

#include <boost/json/basic_parser_impl.hpp>

#include "client/shown_text.hpp"
#include "feed/decode/json_events.hpp"
#include "feed/decode/row_members.hpp"

namespace tv::feed_tool {

namespace {

// Lowercases only ASCII A–Z and keeps every other byte, UTF-8 included, so the locale plays no
// part.
std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return out;
}

// Levenshtein distance kept in a single row of b.size()+1 cells; diagonal holds the previous row's
// cell at j-1. For example, "chq" and "chg" are 1 apart, and "gpa" and "gap" are 2 apart.
std::size_t edit_distance(std::string_view a, std::string_view b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// An exact, case-sensitive match against every known member key.
bool is_known(std::string_view key) {
    return std::any_of(feed::row_members.begin(), feed::row_members.end(),
                       [&](const feed::RowMember& member) { return member.key == key; });
}

// Follows the parse events and notes each key of a row object: the objects
// in the array under "symbols" of the top-level object, or in the second
// element of a top-level array (the positional form).
class RowKeyScanner : public feed::JsonEventsIgnored {
public:
    // begin_value counts this object in its parent array before the frame is pushed, so the row
    // index is count-1 and starts at 0. For example, the third object under "symbols" gives count
    // 3 and row_ 2.
    bool on_object_begin(error_code&) {
        begin_value();
        const bool row = !frames_.empty() && frames_.back().rows;
        if (row) row_ = frames_.back().count - 1;
        frames_.push_back({.object = true, .row = row});
        return true;
    }
    bool on_object_end(std::size_t, error_code&) {
        frames_.pop_back();
        return true;
    }
    // Only an array directly inside the top-level value can hold rows. Inside an object, that is
    // the array under the latest key when the key is "symbols". Inside an array, it is the second
    // element, whose count is 2 after begin_value.
    bool on_array_begin(error_code&) {
        begin_value();
        bool rows = false;
        if (frames_.size() == 1) {
            const Frame& top = frames_.back();
            rows = top.object ? top.key == "symbols" : top.count == 2;
        }
        frames_.push_back({.rows = rows});
        return true;
    }
    bool on_array_end(std::size_t, error_code&) {
        frames_.pop_back();
        return true;
    }
    // A key can arrive in pieces; key_ gathers them until on_key brings the last piece.
    bool on_key_part(string_view part, std::size_t, error_code&) {
        key_.append(part.data(), part.size());
        return true;
    }
    // Only keys of a row object are checked. An object nested inside a row has a parent frame
    // without rows set, so its keys are passed over.
    bool on_key(string_view part, std::size_t, error_code&) {
        key_.append(part.data(), part.size());
        Frame& frame = frames_.back();
        frame.key = std::move(key_);
        key_.clear();
        if (frame.row && !is_known(frame.key)) note(frame.key);
        return true;
    }
    // A string that arrives in pieces is counted as one value: in_scalar_ records that begin_value
    // has already run for it.
    bool on_string_part(string_view, std::size_t, error_code&) {
        if (!in_scalar_) begin_value();
        in_scalar_ = true;
        return true;
    }
    bool on_string(string_view s, std::size_t n, error_code& ec) { return end_scalar(s, n, ec); }
    bool on_number_part(string_view, error_code&) {
        if (!in_scalar_) begin_value();
        in_scalar_ = true;
        return true;
    }
    // Number values go through end_scalar like strings, so a number that arrived in parts is not
    // counted twice.
    bool on_int64(std::int64_t, string_view, error_code& ec) { return end_scalar({}, 0, ec); }
    bool on_uint64(std::uint64_t, string_view, error_code& ec) { return end_scalar({}, 0, ec); }
    bool on_double(double, string_view, error_code& ec) { return end_scalar({}, 0, ec); }
    bool on_bool(bool, error_code& ec) { return end_scalar({}, 0, ec); }
    bool on_null(error_code& ec) { return end_scalar({}, 0, ec); }

    std::vector<UnknownKey> found;

private:
    struct Frame {
        bool object = false;
        bool rows = false;        // an array of rows
        bool row = false;         // a row object
        std::uint64_t count = 0;  // values begun in an array
        std::string key;          // the latest key of an object
    };

    void begin_value() {
        if (!frames_.empty() && !frames_.back().object) ++frames_.back().count;
    }
    // When no piece came before, the value is counted here; in_scalar_ is then cleared for the
    // next value.
    bool end_scalar(string_view, std::size_t, error_code&) {
        if (!in_scalar_) begin_value();
        in_scalar_ = false;
        return true;
    }
    // The first sighting of a key fixes its suggestion and first_row; every sighting, the first
    // included, adds one to rows.
    void note(const std::string& key) {
        auto it = std::find_if(found.begin(), found.end(), [&](const UnknownKey& seen) { return seen.key == key; });
        if (it == found.end()) {
            found.push_back({.key = key, .suggestion = nearest_row_key(key), .first_row = row_});
            it = found.end() - 1;
        }
        ++it->rows;
    }

    std::vector<Frame> frames_;
    std::string key_;
    bool in_scalar_ = false;
    // The index of the row object being read, set when that object opens.
    std::uint64_t row_ = 0;
};

}  // namespace

// best_distance starts at 3, so only a distance of 2 or less can win; an exact lowercase match
// returns at once.
std::string nearest_row_key(std::string_view key) {
    const std::string lowered = lower(key);
    std::string best;
    std::size_t best_distance = 3;
    for (const feed::RowMember& member : feed::row_members) {
        const std::string_view known = member.key;
        if (lowered == known) return std::string(known);
        // A prefix match needs both keys to be at least 3 long and is scored as distance 2, so a
        // one-edit match beats it. For example, "Sect" lowers to "sect", a prefix of "sector".
        const bool prefix = std::min(lowered.size(), known.size()) >= 3 &&
                            (lowered.starts_with(known) || std::string_view(known).starts_with(lowered));
        const std::size_t distance = prefix ? 2 : edit_distance(lowered, known);
        // Two edits of a key of three letters or fewer leave little of it.
        const std::size_t allowed = known.size() <= 3 ? 1 : 2;
        if ((prefix || distance <= allowed) && distance < best_distance) {
            best = known;
            best_distance = distance;
        }
    }
    return best;
}

std::vector<UnknownKey> unknown_row_keys(std::string_view message) {
    boost::json::parse_options options;
    options.max_depth = 127;  // as deep as the client reads
    boost::json::basic_parser<RowKeyScanner> parser(options);
    boost::json::error_code ec;
    // more=false tells the parser this is the whole message; ec is not checked, so keys found
    // before a parse error are still returned.
    parser.write_some(false, message.data(), message.size(), ec);
    return std::move(parser.handler().found);
}

std::string shown_when_absent(std::string_view key) {
    // The members the table has a column for, then the ones only the
    // summary or the selected row's details line show.
    if (key == "chg") return "the Chg% column shows \"-\"";
    if (key == "rvol") return "the RVol column shows \"-\"";
    if (key == "gap") return "the Gap% column shows \"-\"";
    if (key == "sector") return "the summary's Sectors line leaves the row out";
    if (key == "name") return "the row's details show \"-\" for its name";
    if (key == "float") return "the row's details show \"-\" for Float";
    if (key == "mcap") return "the row's details show \"-\" for Mkt cap";
    // A key not listed above gets this general sentence.
    return "the client shows \"-\" for " + std::string(key);
}

std::string warning_text(const UnknownKey& unknown) {
    // A key counts as plain when it is printable ASCII without a space, a quote or a backslash;
    // any other key, or an empty one, is shown through shown_bytes.
    const bool plain = std::all_of(unknown.key.begin(), unknown.key.end(),
                                   [](char c) { return c > 0x20 && c < 0x7f && c != '"' && c != '\\'; });
    std::string text = "row " + std::to_string(unknown.first_row) + ": " +
                       (plain && !unknown.key.empty() ? unknown.key : shown_bytes(unknown.key)) + ": unknown key";
    if (!unknown.suggestion.empty()) text += "; did you mean " + unknown.suggestion + "?";
    if (unknown.rows > 1) text += " (in " + std::to_string(unknown.rows) + " rows)";
    return text;
}

}  // namespace tv::feed_tool
