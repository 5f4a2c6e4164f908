#include "tui/input/input_decoder.hpp"

#include <algorithm>

#include "base/utf8.hpp"
#include "tui/input/input_decoder_parts.hpp"
#include "tui/width.hpp"

namespace tv::tui {

using namespace input_detail;

namespace {

constexpr char esc = '\x1b';

// A CSI that runs on this long without its final byte is garbage, not a
// sequence still arriving.
constexpr std::size_t max_csi_bytes = 256;

constexpr std::string_view paste_start = "\x1b[200~";
constexpr std::string_view paste_end = "\x1b[201~";

// Control bytes as terminals send them for keys: Enter, Tab, Backspace, and
// Ctrl with a letter (0x01-0x1a) or with Space, 4-7 (0x00, 0x1c-0x1f).
base::KeyEvent control_key(unsigned char byte) {
    switch (byte) {
        case '\r':
        case '\n': return base::KeyEvent::key(base::KeyCode::Enter);
        case '\t': return base::KeyEvent::key(base::KeyCode::Tab);
        case 0x7f:
        case 0x08: return base::KeyEvent::key(base::KeyCode::Backspace);
        case 0x00: return base::KeyEvent::character(' ', base::Control);
        default: break;
    }
    if (byte <= 0x1a) return base::KeyEvent::character(U'a' + byte - 1, base::Control);
    return base::KeyEvent::character(U'4' + byte - 0x1c, base::Control);
}

// One key that is not an escape sequence: a control byte or a UTF-8 character.
DecodeStep decode_plain(std::string_view bytes, bool more_may_follow) {
    auto lead = static_cast<unsigned char>(bytes[0]);
    if (lead < 0x20 || lead == 0x7f) return emit(control_key(lead), 1);
    std::size_t length = base::utf8_sequence_length(lead);
    if (length == 0) return skip(1);
    if (bytes.size() < length) {
        // Wait only while what came so far can still become a character.
        for (std::size_t i = 1; i < bytes.size(); ++i) {
            if (!base::is_utf8_trail(static_cast<unsigned char>(bytes[i]))) return skip(1);
        }
        return more_may_follow ? wait() : skip(bytes.size());
    }
    std::size_t pos = 0;
    char32_t c = base::next_code_point(bytes, pos);
    if (pos == 1 && lead >= 0x80) return skip(1);  // invalid sequence
    // C1 controls encoded in UTF-8 are no key anyone typed.
    if (is_control(c)) return skip(pos);
    return emit(base::KeyEvent::character(c), pos);
}

// A paste is text, never commands: cut short or still arriving, it stays one
// paste.
DecodeStep decode_paste(std::string_view bytes, bool more_may_follow) {
    std::string_view body = bytes.substr(paste_start.size());
    PasteStep text = decode_paste_text(body, more_may_follow);
    DecodeStep step =
        emit(PasteEvent{std::string(body.substr(0, text.text_length))}, paste_start.size() + text.consumed);
    step.paste_open = !text.ended;
    return step;
}

// `bytes` starts with "ESC [".
DecodeStep decode_csi_sequence(std::string_view bytes, bool more_may_follow) {
    if (bytes.size() == 2) {
        return more_may_follow ? wait() : emit(base::KeyEvent::character('[', base::Alt), 2);
    }
    if (bytes[2] == 'M') return decode_x10_mouse(bytes, more_may_follow);
    if (bytes.starts_with(paste_start)) return decode_paste(bytes, more_may_follow);

    std::size_t i = 2;
    while (i < bytes.size() && bytes[i] >= 0x30 && bytes[i] <= 0x3f) ++i;
    std::size_t params_end = i;
    while (i < bytes.size() && bytes[i] >= 0x20 && bytes[i] <= 0x2f) ++i;
    if (i >= bytes.size()) {
        if (more_may_follow && i < max_csi_bytes) return wait();
        return skip(i);
    }
    auto final_byte = static_cast<unsigned char>(bytes[i]);
    // Anything else cuts the sequence short; keep the byte for the next event.
    if (final_byte < 0x40 || final_byte > 0x7e) return skip(i);
    return decode_csi(bytes.substr(2, params_end - 2), bytes.substr(params_end, i - params_end),
                      static_cast<char>(final_byte), i + 1);
}

// `bytes` starts with ESC.
DecodeStep decode_escape(std::string_view bytes, bool more_may_follow) {
    if (bytes.size() == 1) return more_may_follow ? wait() : emit(base::KeyEvent::key(base::KeyCode::Esc), 1);
    if (bytes[1] == '[') return decode_csi_sequence(bytes, more_may_follow);
    if (bytes[1] == 'O') return decode_ss3(bytes, more_may_follow);
    // ESC ESC: the first is the Esc key, the second starts what follows.
    if (bytes[1] == esc) return emit(base::KeyEvent::key(base::KeyCode::Esc), 1);
    // ESC and a key: that key with Alt.
    DecodeStep inner = decode_plain(bytes.substr(1), more_may_follow);
    if (inner.consumed == 0) return inner;
    if (!inner.event) return emit(base::KeyEvent::key(base::KeyCode::Esc), 1);
    auto& key = std::get<base::KeyEvent>(*inner.event);
    key.modifiers |= base::Alt;
    return emit(key, inner.consumed + 1);
}

}  // namespace

PasteStep decode_paste_text(std::string_view bytes, bool more_may_follow) {
    if (std::size_t end = bytes.find(paste_end); end != std::string_view::npos) {
        return PasteStep{end, end + paste_end.size(), true};
    }
    if (!more_may_follow) return PasteStep{bytes.size(), bytes.size(), true};
    // Hold back a tail that the next bytes could complete into the end marker.
    std::size_t held = std::min(bytes.size(), paste_end.size() - 1);
    while (held > 0 && !paste_end.starts_with(bytes.substr(bytes.size() - held))) --held;
    return PasteStep{bytes.size() - held, bytes.size() - held, false};
}

DecodeStep decode_input(std::string_view bytes, bool more_may_follow) {
    if (bytes.empty()) return wait();
    if (bytes[0] == esc) return decode_escape(bytes, more_may_follow);
    return decode_plain(bytes, more_may_follow);
}

}  // namespace tv::tui
