/*
 * Turns bytes a peer sent into one quoted, escaped line that fits a length cap, and takes the
 * first line of a text. shown_bytes builds the printed form byte by byte from escaped and checks
 * the cap before each byte it adds.
 */
#include "client/shown_text.hpp"

namespace tv::feed_tool {

namespace {

// A quote, a backslash and three control characters get short escapes, and other bytes from 0x20
// to 0x7e pass as they are. Every other byte becomes \x with two lowercase hex digits from its
// high and low nibble: 0xc8 gives \xc8.
std::string escaped(unsigned char byte) {
    switch (byte) {
        case '"': return "\\\"";
        case '\\': return "\\\\";
        case '\n': return "\\n";
        case '\r': return "\\r";
        case '\t': return "\\t";
        default: break;
    }
    if (byte >= 0x20 && byte < 0x7f) return std::string(1, static_cast<char>(byte));
    static constexpr char digits[] = "0123456789abcdef";
    return std::string{'\\', 'x', digits[byte >> 4], digits[byte & 0xf]};
}

}  // namespace

std::string shown_bytes(std::string_view bytes, std::size_t limit) {
    constexpr std::string_view cut_mark = "...";
    std::string out = "\"";
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const std::string next = escaped(static_cast<unsigned char>(bytes[i]));
        // Room for the closing quote, and for the cut mark unless this is the last byte.
        const std::size_t reserve = 1 + (i + 1 < bytes.size() ? cut_mark.size() : 0);
        // Example with "abc" and limit 5: the open quote is 1 character, 'a' adds 1, and the
        // reserve is 1+3, so 6 > 5 and the result is `""...`, which is 5 characters. A last byte
        // reserves no room for the mark, because nothing after it would be cut.
        if (out.size() + next.size() + reserve > limit) return out + "\"" + std::string(cut_mark);
        out += next;
    }
    return out + "\"";
}

// When there is no '\n', find gives npos and substr keeps the whole text. Only one '\r' is
// dropped, so a CRLF line end loses both characters.
std::string_view first_line(std::string_view text) {
    std::string_view line = text.substr(0, text.find('\n'));
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}

}  // namespace tv::feed_tool
