/*
 * Turns complete CSI and SS3 sequences into key, focus and mouse events. decode_csi parses the
 * parameter text with parse_params, then picks a decoder by the final byte: letter keys, tilde
 * keys, the extended 'u' protocol, focus, back-tab and urxvt mouse, while a leading '<' marks an
 * SGR mouse report. with_modifiers adds the second parameter's modifier and event-kind fields to
 * the key it is given. Each path of decode_csi that yields no event skips the whole sequence.
 * decode_ss3 works on raw bytes, since it must also decide whether to wait for more.
 */
#include <charconv>

#include "tui/input/input_decoder_parts.hpp"

namespace tv::tui::input_detail {

// Empty text gives one absent parameter, so the result is never empty. "1;;3" gives three
// parameters, the middle one with value 0 and present false. A second ':' keeps appending digits
// to the same sub.
std::optional<std::vector<Param>> parse_params(std::string_view text) {
    std::vector<Param> params;
    Param current;
    bool in_sub = false;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            std::uint32_t& target = in_sub ? current.sub : current.value;
            // Checked before multiplying, so a value never exceeds 1000009 and cannot overflow;
            // "1000010" is rejected at its seventh digit.
            if (target > 100000) return std::nullopt;
            target = target * 10 + static_cast<std::uint32_t>(c - '0');
            // Only the main value sets present, so "0" counts as present while ":5" alone leaves
            // it absent.
            if (!in_sub) current.present = true;
        } else if (c == ';') {
            params.push_back(current);
            current = Param{};
            in_sub = false;
        } else if (c == ':') {
            in_sub = true;
        } else {
            return std::nullopt;
        }
    }
    params.push_back(current);
    return params;
}

// Example: 5 gives bits 4, Control; 6 gives bits 5, Shift and Control. 0 and 1 mean no modifier,
// and bits 64 and up are ignored.
std::uint8_t modifiers_from_param(std::uint32_t param) {
    if (param < 2) return base::NoModifier;
    std::uint32_t bits = param - 1;
    std::uint8_t mods = base::NoModifier;
    if (bits & 1) mods |= base::Shift;
    if (bits & 2) mods |= base::Alt;
    if (bits & 4) mods |= base::Control;
    if (bits & 8) mods |= base::Super;
    if (bits & 16) mods |= base::Hyper;
    if (bits & 32) mods |= base::Meta;
    return mods;
}

// Only 2 and 3 change the kind; 0 (absent), 1 and any other value count as a press.
base::KeyKind kind_from_param(std::uint32_t sub) {
    if (sub == 2) return base::KeyKind::Repeat;
    if (sub == 3) return base::KeyKind::Release;
    return base::KeyKind::Press;
}

namespace {

// Keys that end in a letter: CSI A-D, H, F, P-S (and the same after SS3).
std::optional<base::KeyEvent> letter_key(char final_byte) {
    switch (final_byte) {
        case 'A': return base::KeyEvent::key(base::KeyCode::Up);
        case 'B': return base::KeyEvent::key(base::KeyCode::Down);
        case 'C': return base::KeyEvent::key(base::KeyCode::Right);
        case 'D': return base::KeyEvent::key(base::KeyCode::Left);
        case 'E': return base::KeyEvent::key(base::KeyCode::KeypadBegin);
        case 'H': return base::KeyEvent::key(base::KeyCode::Home);
        case 'F': return base::KeyEvent::key(base::KeyCode::End);
        case 'P':
        case 'Q':
        case 'R':
        case 'S': {
            base::KeyEvent key = base::KeyEvent::key(base::KeyCode::F);
            // P-S become F1-F4: for 'R', 'R' - 'P' + 1 = 3.
            key.f = static_cast<std::uint8_t>(final_byte - 'P' + 1);
            return key;
        }
        default: return std::nullopt;
    }
}

// Keys of the form CSI number ~ (vt220 editing keys and function keys).
std::optional<base::KeyEvent> tilde_key(std::uint32_t number) {
    auto function = [](std::uint8_t n) {
        base::KeyEvent key = base::KeyEvent::key(base::KeyCode::F);
        key.f = n;
        return key;
    };
    switch (number) {
        case 1:
        case 7: return base::KeyEvent::key(base::KeyCode::Home);
        case 2: return base::KeyEvent::key(base::KeyCode::Insert);
        case 3: return base::KeyEvent::key(base::KeyCode::Delete);
        case 4:
        case 8: return base::KeyEvent::key(base::KeyCode::End);
        case 5: return base::KeyEvent::key(base::KeyCode::PageUp);
        case 6: return base::KeyEvent::key(base::KeyCode::PageDown);
        default: break;
    }
    // F1-F20 skip 16, 22, 27 and 30 in this numbering.
    if (number >= 11 && number <= 15) return function(static_cast<std::uint8_t>(number - 10));
    // Example: 17 - 11 = 6, so CSI 17 ~ is F6; each range subtracts one more to close the gap
    // before it.
    if (number >= 17 && number <= 21) return function(static_cast<std::uint8_t>(number - 11));
    if (number >= 23 && number <= 26) return function(static_cast<std::uint8_t>(number - 12));
    if (number >= 28 && number <= 29) return function(static_cast<std::uint8_t>(number - 13));
    // 31-34 give F17-F20; 0 or any number above 34 gives no key, and with_modifiers then skips the
    // sequence.
    if (number >= 31 && number <= 34) return function(static_cast<std::uint8_t>(number - 14));
    return std::nullopt;
}

// The extended keyboard protocol: CSI code ; modifiers u.
std::optional<base::KeyEvent> unicode_key(std::uint32_t code) {
    switch (code) {
        case 9: return base::KeyEvent::key(base::KeyCode::Tab);
        case 13: return base::KeyEvent::key(base::KeyCode::Enter);
        case 27: return base::KeyEvent::key(base::KeyCode::Esc);
        case 127: return base::KeyEvent::key(base::KeyCode::Backspace);
        default: break;
    }
    // C0 and C1 controls, surrogates and values past U+10FFFF are not characters; Tab, Enter, Esc
    // and Backspace were already handled above.
    if (code < 0x20 || (code >= 0x7f && code < 0xa0) || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) {
        return std::nullopt;
    }
    return base::KeyEvent::character(static_cast<char32_t>(code));
}

// The second parameter carries the modifiers and, after ':', the event kind; later parameters are
// not read. With fewer than two parameters the key keeps no modifiers and stays a press.
DecodeStep with_modifiers(std::optional<base::KeyEvent> key, const std::vector<Param>& params, std::size_t length) {
    if (!key) return skip(length);
    if (params.size() >= 2) {
        key->modifiers |= modifiers_from_param(params[1].value);
        key->kind = kind_from_param(params[1].sub);
    }
    return emit(*key, length);
}

DecodeStep decode_sgr_mouse(std::string_view params_text, char final_byte, std::size_t length) {
    auto params = parse_params(params_text);
    // SGR needs exactly button;column;row, with no X10 offset on the button; a lowercase 'm' final
    // marks a release.
    if (!params || params->size() != 3) return skip(length);
    auto mouse = mouse_event((*params)[0].value, (*params)[1].value, (*params)[2].value, final_byte == 'm');
    return mouse ? emit(*mouse, length) : skip(length);
}

}  // namespace

DecodeStep decode_csi(std::string_view params_text, std::string_view intermediates, char final_byte,
                      std::size_t length) {
    // No decoder here handles intermediate bytes, so such sequences are skipped whole.
    if (!intermediates.empty()) return skip(length);
    if (params_text.starts_with('<')) {
        if (final_byte != 'M' && final_byte != 'm') return skip(length);
        return decode_sgr_mouse(params_text.substr(1), final_byte, length);
    }
    auto params = parse_params(params_text);
    if (!params) return skip(length);  // private reports such as "?1;2c"
    // Safe because parse_params always returns at least one parameter, even for empty text.
    const Param& first = params->front();

    switch (final_byte) {
        case 'I':
        case 'O':
            if (params_text.empty()) return emit(FocusEvent{final_byte == 'I'}, length);
            return skip(length);
        // The parameters are parsed but ignored; CSI Z always yields Shift with BackTab.
        case 'Z': return emit_key(base::KeyCode::BackTab, base::Shift, length);
        case 'M': {
            // urxvt: CSI Cb;Cx;Cy M with the X10 offset of 32 still in Cb.
            if (params->size() != 3 || first.value < 32) return skip(length);
            // Example: CSI 32;10;5 M gives button code 0, a left press at zero-based column 9, row
            // 4.
            auto mouse = mouse_event(first.value - 32, (*params)[1].value, (*params)[2].value, false);
            return mouse ? emit(*mouse, length) : skip(length);
        }
        case '~': return with_modifiers(tilde_key(first.value), *params, length);
        case 'u': return with_modifiers(unicode_key(first.value), *params, length);
        default:
            // "CSI 1 ; 5 A" carries modifiers; a bare "CSI A" has none.
            if (first.present && first.value != 1) return skip(length);
            // A first parameter other than an absent one or 1 skips the sequence. Other final
            // bytes reach letter_key, and with_modifiers skips them when it finds no key.
            return with_modifiers(letter_key(final_byte), *params, length);
    }
}

// At most four digits are read (i stops at 6). Input that ends before a final byte waits only
// while more may follow and fewer than four digits came.
DecodeStep decode_ss3(std::string_view bytes, bool more_may_follow) {
    // ESC O, optional modifier digits (some terminals send "ESC O 5 A"), final.
    std::size_t i = 2;
    while (i < bytes.size() && i < 6 && bytes[i] >= '0' && bytes[i] <= '9') ++i;
    if (i >= bytes.size()) {
        if (more_may_follow && i < 6) return wait();
        // ESC O with nothing after it is taken as Alt+O, like any other ESC-prefixed letter.
        if (i == 2) return emit(base::KeyEvent::character('O', base::Alt), 2);
        return skip(i);
    }
    std::optional<base::KeyEvent> key = letter_key(bytes[i]);
    if (!key) {
        auto final_byte = static_cast<unsigned char>(bytes[i]);
        // A byte that cannot end the sequence is left for the next event.
        return skip(final_byte >= 0x40 && final_byte <= 0x7e ? i + 1 : i);
    }
    // from_chars leaves param at 0 when there are no digits, which means no modifier; "ESC O 5 A"
    // gives Control+Up.
    std::uint32_t param = 0;
    std::from_chars(bytes.data() + 2, bytes.data() + i, param);
    key->modifiers |= modifiers_from_param(param);
    // The final byte sits at i, so the sequence is i + 1 bytes long.
    return emit(*key, i + 1);
}

}  // namespace tv::tui::input_detail
