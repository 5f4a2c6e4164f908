/*
 * Checks and splits JSON text without building a document. is_bare_json_value runs a strict
 * streaming parser whose events are ignored, json_string_value decodes one string literal, and
 * object_members walks a top-level object by hand, decoding its keys but leaving each value as a
 * view into the input. The hand scanner only finds where tokens end: it checks neither scalars nor
 * nested content, so a value's text is checked only when a caller parses it.
 */
#include "wire/json_text.hpp"

#include <boost/json/basic_parser_impl.hpp>
#include <boost/json/parse.hpp>

#include "feed/decode/json_events.hpp"

namespace tv::feed_tool {

namespace {

// Deep enough for anything a server would send; the parser keeps its own stack.
constexpr std::size_t max_nesting = 10'000;

// The four whitespace characters JSON allows between tokens.
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::size_t skip_space(std::string_view text, std::size_t pos) {
    while (pos < text.size() && is_space(text[pos])) ++pos;
    return pos;
}

// The end of the string literal that starts at `pos`, or npos.
std::size_t string_end(std::string_view text, std::size_t pos) {
    // Starts after the opening quote; a backslash skips the character after it, so in "a\"b" the
    // escaped quote is passed over and the result is the index just past the final quote.
    for (++pos; pos < text.size(); ++pos) {
        if (text[pos] == '\\') {
            ++pos;
        } else if (text[pos] == '"') {
            return pos + 1;
        }
    }
    return std::string_view::npos;
}

// The end of the value that starts at `pos`, matching brackets outside
// strings; npos when it does not end.
std::size_t value_end(std::string_view text, std::size_t pos) {
    if (pos >= text.size()) return std::string_view::npos;
    if (text[pos] == '"') return string_end(text, pos);
    // A scalar runs to the next delimiter or whitespace, or to the end of the text; nothing there,
    // as in a value written as just ",", gives npos.
    if (text[pos] != '{' && text[pos] != '[') {
        const std::size_t end = text.find_first_of(",}] \t\r\n", pos);
        return end == pos ? std::string_view::npos : std::min(end, text.size());
    }
    // Braces and brackets are counted alike, without pairing their kinds: in {"a":[1]} depth goes
    // 1, 2, 1, 0 and the end is just past the final brace.
    std::size_t depth = 0;
    while (pos < text.size()) {
        const char c = text[pos];
        if (c == '"') {
            pos = string_end(text, pos);
            if (pos == std::string_view::npos) return pos;
            continue;
        }
        if (c == '{' || c == '[') ++depth;
        if ((c == '}' || c == ']') && --depth == 0) return pos + 1;
        ++pos;
    }
    return std::string_view::npos;
}

}  // namespace

bool is_bare_json_value(std::string_view text) {
    // Rejected here because the parser itself would accept whitespace around the value.
    if (text.empty() || is_space(text.front()) || is_space(text.back())) return false;
    boost::json::parse_options options;
    options.max_depth = max_nesting;
    boost::json::basic_parser<feed::JsonEventsIgnored> parser(options);
    boost::json::error_code error;
    // With `more` false the text is taken as complete; `used` equal to its size shows nothing
    // follows the value.
    const std::size_t used = parser.write_some(false, text.data(), text.size(), error);
    return !error && used == text.size();
}

std::optional<std::string> json_string_value(std::string_view literal) {
    if (literal.empty() || literal.front() != '"') return std::nullopt;
    boost::json::error_code error;
    // The full parser decodes the escapes; the literal comes from string_end, so nothing surrounds
    // it.
    boost::json::value value = boost::json::parse(boost::json::string_view(literal.data(), literal.size()), error);
    if (error || !value.is_string()) return std::nullopt;
    return std::string(value.get_string());
}

base::Result<std::vector<JsonMember>> object_members(std::string_view text) {
    std::vector<JsonMember> members;
    std::size_t pos = skip_space(text, 0);
    if (pos >= text.size() || text[pos] != '{') return base::Error{"not a JSON object"};
    pos = skip_space(text, pos + 1);
    // An empty object yields no members, but still only whitespace may follow it.
    if (pos < text.size() && text[pos] == '}') {
        pos = skip_space(text, pos + 1);
        if (pos != text.size()) return base::Error{"something follows the object"};
        return members;
    }
    for (;;) {
        if (pos >= text.size() || text[pos] != '"') return base::Error{"expected a key in quotes"};
        const std::size_t key_end = string_end(text, pos);
        // An unterminated key gives npos and is reported as an invalid key.
        auto key =
            key_end == std::string_view::npos ? std::nullopt : json_string_value(text.substr(pos, key_end - pos));
        if (!key) return base::Error{"a key is not a valid JSON string"};
        pos = skip_space(text, key_end);
        if (pos >= text.size() || text[pos] != ':') return base::Error{"expected ':' after the key \"" + *key + "\""};
        pos = skip_space(text, pos + 1);
        const std::size_t end = value_end(text, pos);
        if (end == std::string_view::npos) return base::Error{"the value of \"" + *key + "\" does not end"};
        // The value is a view into `text`, so `text` must outlive the members returned.
        members.push_back({std::move(*key), text.substr(pos, end - pos)});
        pos = skip_space(text, end);
        if (pos < text.size() && text[pos] == ',') {
            pos = skip_space(text, pos + 1);
            continue;
        }
        if (pos < text.size() && text[pos] == '}') break;
        return base::Error{"expected ',' or '}' after the value of \"" + members.back().key + "\""};
    }
    // `pos` is at the closing brace; only whitespace may follow it.
    if (skip_space(text, pos + 1) != text.size()) return base::Error{"something follows the object"};
    return members;
}

}  // namespace tv::feed_tool
