/*
 * Checks the terminal input decoder through InputStream and decode_input. A table maps byte
 * strings to the events they must give: characters and control bytes, Esc and Alt, cursor, editing
 * and function keys with modifiers, mouse reports in three encodings, focus, bracketed paste, and
 * garbage that is dropped while the keys around it survive. Each row is decoded whole, split at
 * every byte and byte by byte, always settling only at the end. Further tests cover waiting on
 * incomplete input, pastes with no end marker or over the size bound, endless sequences, and
 * random bytes that must always be consumed without reading past the input.
 */
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "event_printing.hpp"
#include "tui/input/input_decoder.hpp"
#include "tui/input/input_stream.hpp"

namespace tv::tui {

namespace {

using Events = std::vector<Event>;

base::KeyEvent key(base::KeyCode code, std::uint8_t mods = base::NoModifier) { return base::KeyEvent::key(code, mods); }
base::KeyEvent ch(char32_t c, std::uint8_t mods = base::NoModifier) { return base::KeyEvent::character(c, mods); }
// A function key is KeyCode::F with its number stored in f.
base::KeyEvent fn(std::uint8_t n, std::uint8_t mods = base::NoModifier) {
    base::KeyEvent k = base::KeyEvent::key(base::KeyCode::F, mods);
    k.f = n;
    return k;
}
// Column and row are 0-based, as the decoder reports them.
MouseEvent mouse(MouseKind kind, MouseButton button, std::uint16_t column, std::uint16_t row,
                 std::uint8_t mods = base::NoModifier) {
    return MouseEvent{kind, button, column, row, mods};
}

// Decodes the chunks as the input reader does: each as it arrives, and what
// is left once no more bytes come.
Events decode_chunks(const std::vector<std::string>& chunks) {
    InputStream stream;
    for (const std::string& chunk : chunks) stream.push(chunk);
    // Settling tells the stream that no more bytes follow, so a pending ESC or partial sequence is
    // decided; afterwards nothing may be left pending.
    stream.settle();
    EXPECT_FALSE(stream.unsettled());
    Events events;
    while (stream.has_event()) events.push_back(stream.take());
    return events;
}

// One table entry: a label for failure output, the raw bytes, and the exact events they must give,
// in order.
struct Row {
    const char* name;
    std::string bytes;
    Events events;
};

// X10 mouse bytes are values plus 32 with 1-based positions. In \x1b[M !% the space is button 0, !
// is column 0 and % is row 4, and byte 0xff gives column 255-32-1 = 222. SGR reports are decimal
// and 1-based, so 10;5 becomes 9,4, with M for press and m for release.
const std::vector<Row>& rows() {
    // Several rows rely on the final settle: a lone ESC, \x1b[ and \x1bO are decided as Esc or Alt
    // keys only once no more bytes can come. Paste bodies are kept byte for byte, including
    // escapes, CR and markers that differ only near their end. Undecodable bytes, including the
    // single 0x9b byte, are dropped, and decoding starts over at the next byte.
    static const std::vector<Row> table = {
        // Characters and control bytes.
        {"ascii", "q", {ch('q')}},
        {"upper case", "Q", {ch('Q')}},
        {"utf8 two bytes", "\xc3\xa9", {ch(U'é')}},
        {"utf8 three bytes", "\xe2\x82\xac", {ch(U'€')}},
        {"utf8 four bytes", "\xf0\x9f\x98\x80", {ch(U'😀')}},
        {"ctrl+c", "\x03", {ch('c', base::Control)}},
        {"ctrl+a and ctrl+z", "\x01\x1a", {ch('a', base::Control), ch('z', base::Control)}},
        {"ctrl+space", std::string("\0", 1), {ch(' ', base::Control)}},
        {"ctrl+backslash", "\x1c", {ch('4', base::Control)}},
        {"enter cr", "\r", {key(base::KeyCode::Enter)}},
        {"enter lf", "\n", {key(base::KeyCode::Enter)}},
        {"tab", "\t", {key(base::KeyCode::Tab)}},
        {"backspace del", "\x7f", {key(base::KeyCode::Backspace)}},
        {"backspace bs", "\x08", {key(base::KeyCode::Backspace)}},
        {"backtab", "\x1b[Z", {key(base::KeyCode::BackTab, base::Shift)}},
        // Escape and Alt.
        {"lone esc", "\x1b", {key(base::KeyCode::Esc)}},
        {"esc esc", "\x1b\x1b", {key(base::KeyCode::Esc), key(base::KeyCode::Esc)}},
        {"alt+x", "\x1bx", {ch('x', base::Alt)}},
        {"alt+utf8", "\x1b\xc3\xa9", {ch(U'é', base::Alt)}},
        {"alt+ctrl+c", "\x1b\x03", {ch('c', base::Control | base::Alt)}},
        {"alt+backspace", "\x1b\x7f", {key(base::KeyCode::Backspace, base::Alt)}},
        {"alt+[ settled", "\x1b[", {ch('[', base::Alt)}},
        {"alt+O settled", "\x1bO", {ch('O', base::Alt)}},
        // Cursor keys: CSI, SS3 and modifier parameters.
        {"csi arrows",
         "\x1b[A\x1b[B\x1b[C\x1b[D",
         {key(base::KeyCode::Up), key(base::KeyCode::Down), key(base::KeyCode::Right), key(base::KeyCode::Left)}},
        {"ss3 arrows",
         "\x1bOA\x1bOB\x1bOC\x1bOD",
         {key(base::KeyCode::Up), key(base::KeyCode::Down), key(base::KeyCode::Right), key(base::KeyCode::Left)}},
        {"ctrl+up", "\x1b[1;5A", {key(base::KeyCode::Up, base::Control)}},
        {"shift+down", "\x1b[1;2B", {key(base::KeyCode::Down, base::Shift)}},
        {"alt+right", "\x1b[1;3C", {key(base::KeyCode::Right, base::Alt)}},
        {"ctrl+alt+shift+left", "\x1b[1;8D", {key(base::KeyCode::Left, base::Shift | base::Alt | base::Control)}},
        {"ss3 with modifier", "\x1bO5A", {key(base::KeyCode::Up, base::Control)}},
        {"key release",
         "\x1b[1;1:3A",
         {base::KeyEvent{base::KeyCode::Up, 0, 0, base::NoModifier, base::KeyKind::Release}}},
        // Home, End and the editing keys.
        {"home end csi", "\x1b[H\x1b[F", {key(base::KeyCode::Home), key(base::KeyCode::End)}},
        {"home end ss3", "\x1bOH\x1bOF", {key(base::KeyCode::Home), key(base::KeyCode::End)}},
        {"home end vt220", "\x1b[1~\x1b[4~", {key(base::KeyCode::Home), key(base::KeyCode::End)}},
        {"home end rxvt", "\x1b[7~\x1b[8~", {key(base::KeyCode::Home), key(base::KeyCode::End)}},
        {"ctrl+end", "\x1b[1;5F", {key(base::KeyCode::End, base::Control)}},
        {"insert delete", "\x1b[2~\x1b[3~", {key(base::KeyCode::Insert), key(base::KeyCode::Delete)}},
        {"shift+delete", "\x1b[3;2~", {key(base::KeyCode::Delete, base::Shift)}},
        {"page up down", "\x1b[5~\x1b[6~", {key(base::KeyCode::PageUp), key(base::KeyCode::PageDown)}},
        {"ctrl+page down", "\x1b[6;5~", {key(base::KeyCode::PageDown, base::Control)}},
        // Function keys.
        {"f1-f4 ss3", "\x1bOP\x1bOQ\x1bOR\x1bOS", {fn(1), fn(2), fn(3), fn(4)}},
        {"f1-f4 linux console", "\x1b[11~\x1b[12~\x1b[13~\x1b[14~", {fn(1), fn(2), fn(3), fn(4)}},
        {"f5-f8", "\x1b[15~\x1b[17~\x1b[18~\x1b[19~", {fn(5), fn(6), fn(7), fn(8)}},
        {"f9-f12", "\x1b[20~\x1b[21~\x1b[23~\x1b[24~", {fn(9), fn(10), fn(11), fn(12)}},
        {"shift+f1 csi", "\x1b[1;2P", {fn(1, base::Shift)}},
        {"ctrl+f5", "\x1b[15;5~", {fn(5, base::Control)}},
        // Extended keyboard protocol.
        {"csi u ctrl+c", "\x1b[99;5u", {ch('c', base::Control)}},
        {"csi u esc", "\x1b[27u", {key(base::KeyCode::Esc)}},
        // Mouse: SGR, urxvt and X10 forms; coordinates become 0-based.
        {"sgr press", "\x1b[<0;10;5M", {mouse(MouseKind::Down, MouseButton::Left, 9, 4)}},
        {"sgr release", "\x1b[<0;10;5m", {mouse(MouseKind::Up, MouseButton::Left, 9, 4)}},
        {"sgr right press", "\x1b[<2;1;1M", {mouse(MouseKind::Down, MouseButton::Right, 0, 0)}},
        {"sgr drag middle", "\x1b[<33;3;4M", {mouse(MouseKind::Drag, MouseButton::Middle, 2, 3)}},
        {"sgr motion", "\x1b[<35;120;40M", {mouse(MouseKind::Moved, MouseButton::None, 119, 39)}},
        {"sgr wheel",
         "\x1b[<64;5;6M\x1b[<65;5;6M",
         {mouse(MouseKind::ScrollUp, MouseButton::None, 4, 5), mouse(MouseKind::ScrollDown, MouseButton::None, 4, 5)}},
        {"sgr ctrl+shift click",
         "\x1b[<20;1;2M",
         {mouse(MouseKind::Down, MouseButton::Left, 0, 1, base::Shift | base::Control)}},
        {"sgr large coordinates", "\x1b[<0;300;250M", {mouse(MouseKind::Down, MouseButton::Left, 299, 249)}},
        {"urxvt press", "\x1b[32;10;5M", {mouse(MouseKind::Down, MouseButton::Left, 9, 4)}},
        {"urxvt release", "\x1b[35;10;5M", {mouse(MouseKind::Up, MouseButton::None, 9, 4)}},
        {"x10 press", "\x1b[M !%", {mouse(MouseKind::Down, MouseButton::Left, 0, 4)}},
        {"x10 right press", "\x1b[M\"*+", {mouse(MouseKind::Down, MouseButton::Right, 9, 10)}},
        {"x10 release", "\x1b[M#*+", {mouse(MouseKind::Up, MouseButton::None, 9, 10)}},
        {"x10 column above 95", "\x1b[M \xff!", {mouse(MouseKind::Down, MouseButton::Left, 222, 0)}},
        // Focus and bracketed paste.
        {"focus", "\x1b[I\x1b[O", {FocusEvent{true}, FocusEvent{false}}},
        {"paste", "\x1b[200~hello q\x1b[201~", {PasteEvent{"hello q"}}},
        {"paste with escapes", "\x1b[200~a\x1b[Ab\r\x1b[201~x", {PasteEvent{"a\x1b[Ab\r"}, ch('x')}},
        {"empty paste", "\x1b[200~\x1b[201~", {PasteEvent{""}}},
        {"paste with a near end marker",
         "\x1b[200~a\x1b[201b\x1b[20\x1b[201~q",
         {PasteEvent{"a\x1b[201b\x1b[20"}, ch('q')}},
        {"paste of lines and utf8", "\x1b[200~ban\r\nq\xc3\xa9\x1b[201~1", {PasteEvent{"ban\r\nq\xc3\xa9"}, ch('1')}},
        {"two pastes", "\x1b[200~a\x1b[201~\x1b[200~b\x1b[201~", {PasteEvent{"a"}, PasteEvent{"b"}}},
        // Garbage and unknown sequences are skipped, the keys around them kept.
        {"unknown csi", "a\x1b[99;99;99zb", {ch('a'), ch('b')}},
        {"device attributes report", "\x1b[?1;2cq", {ch('q')}},
        {"cursor position report", "\x1b[12;40Rq", {ch('q')}},
        {"unknown tilde", "\x1b[99~q", {ch('q')}},
        {"csi with intermediate", "\x1b[1 qq", {ch('q')}},
        {"csi cut by esc", "\x1b[12\x1b[A", {key(base::KeyCode::Up)}},
        {"csi cut by control", "\x1b[1;\x03", {ch('c', base::Control)}},
        {"unknown ss3", "\x1bOzq", {ch('q')}},
        {"sgr mouse wrong arity", "\x1b[<0;1Mq", {ch('q')}},
        {"sgr mouse extra buttons", "\x1b[<128;1;1Mq", {ch('q')}},
        {"invalid utf8 lead", "x\xffy", {ch('x'), ch('y')}},
        {"stray continuation", "x\x80y", {ch('x'), ch('y')}},
        {"truncated utf8", "\xe2\x82q", {ch('q')}},
        {"overlong utf8", "\xc0\xafq", {ch('q')}},
        {"surrogate utf8", "\xed\xa0\x80q", {ch('q')}},
        {"c1 control in utf8", "\xc2\x9bq", {ch('q')}},
        {"8-bit csi byte",
         "\x9b"
         "Aq",
         {ch('A'), ch('q')}},
    };
    return table;
}

TEST(InputDecoder, ByteStringsGiveTheirEvents) {
    for (const Row& row : rows()) {
        // Each row arrives whole in one chunk.
        EXPECT_EQ(decode_chunks({row.bytes}), row.events) << row.name;
    }
}

// Terminals hand over bytes in whatever pieces the kernel makes: every row
// split at every byte boundary must give the same events.
TEST(InputDecoder, SplitSequencesWaitForTheirRest) {
    for (const Row& row : rows()) {
        // Every cut point gives two chunks. Since decode_chunks settles only after the last one,
        // the stream must hold a split prefix such as \x1b or \x1b[1; instead of emitting it
        // early.
        for (std::size_t cut = 1; cut < row.bytes.size(); ++cut) {
            EXPECT_EQ(decode_chunks({row.bytes.substr(0, cut), row.bytes.substr(cut)}), row.events)
                << row.name << " cut at " << cut;
        }
        std::vector<std::string> bytewise;
        for (char c : row.bytes) bytewise.emplace_back(1, c);
        // The extreme case: one byte per push, so every multibyte sequence arrives in pieces.
        EXPECT_EQ(decode_chunks(bytewise), row.events) << row.name << " byte by byte";
    }
}

TEST(InputDecoder, IncompleteSequencesWaitOnlyWhileMoreMayFollow) {
    const char* incomplete[] = {"\x1b",  "\x1b[",    "\x1b[1;5", "\x1b[<0;10;5",
                                "\x1bO", "\x1b[M !", "\xe2\x82", "\x1b[200"};
    for (std::string_view bytes : incomplete) {
        // While more bytes may follow, a prefix is neither consumed nor turned into an event. With
        // the flag false the decoder must consume something, either deciding the prefix as a key
        // or dropping it.
        DecodeStep waiting = decode_input(bytes, true);
        EXPECT_EQ(waiting.consumed, 0u) << bytes;
        EXPECT_FALSE(waiting.event) << bytes;
        EXPECT_GT(decode_input(bytes, false).consumed, 0u) << bytes;
    }
}

// A paste whose end marker never comes ends where the input pauses; what
// follows is keys again.
TEST(InputDecoder, UnterminatedPasteEndsAtThePauseAndKeysFollow) {
    InputStream stream;
    // The start marker opens a paste, so the escape sequence after q is paste text, not a key.
    stream.push("\x1b[200~q\x1b[A");
    EXPECT_FALSE(stream.has_event());
    EXPECT_TRUE(stream.in_paste());
    // Settling ends the open paste at the pause, so the q pushed afterwards decodes as a key.
    stream.settle();
    stream.push("q");
    Events events;
    while (stream.has_event()) events.push_back(stream.take());
    EXPECT_EQ(events, (Events{PasteEvent{"q\x1b[A"}, ch('q')}));
}

// Pastes of any size come as one event, in the pieces a terminal's reads make;
// past the bound the text is cut, and nothing of the rest leaks out as keys.
TEST(InputDecoder, LargePastesAreOneEventWithBoundedText) {
    // Two sizes: one of 100 KiB, and one 5000 bytes past max_paste_bytes, which must be cut.
    for (std::size_t size : {std::size_t{100 * 1024}, InputStream::max_paste_bytes + 5000}) {
        std::string text;
        while (text.size() < size) text += "abcdefghijklmnopqrstuvwxyz0123456789 \x1b[A\r\n";
        text.resize(size);
        std::string bytes = "\x1b[200~" + text + "\x1b[201~x";
        std::vector<std::string> chunks;
        // The bytes go in reads of 4093 bytes, in the pieces a terminal's reads might make.
        for (std::size_t at = 0; at < bytes.size(); at += 4093) chunks.push_back(bytes.substr(at, 4093));
        Events events = decode_chunks(chunks);
        ASSERT_EQ(events.size(), 2u) << size;
        const auto* paste = std::get_if<PasteEvent>(&events[0]);
        ASSERT_NE(paste, nullptr);
        // substr gives the whole text when it fits the bound, and otherwise its first
        // max_paste_bytes bytes. The dropped rest must not come out as keys, which the count of
        // exactly two events checks.
        EXPECT_EQ(paste->text, text.substr(0, InputStream::max_paste_bytes)) << size;
        EXPECT_EQ(events[1], Event{ch('x')});
    }
}

TEST(InputDecoder, EndlessSequenceIsDroppedAsGarbage) {
    // 1000 parameter digits with no final byte: even while more bytes may follow, the decoder must
    // drop them rather than wait forever.
    std::string endless = "\x1b[" + std::string(1000, '1');
    DecodeStep step = decode_input(endless, true);
    EXPECT_GT(step.consumed, 0u);
    EXPECT_FALSE(step.event);
}

// Random input biased towards the bytes that start and continue sequences:
// the decoder never reads past its input (the sanitizer watches the exact-size
// copy), never claims more than it was given, and always moves on once no
// more bytes may follow.
TEST(InputDecoder, RandomBytesAlwaysMakeProgressWithinTheInput) {
    std::mt19937 random(20240611);
    // Bytes that start or continue escape sequences and UTF-8, plus a few letters; one byte in
    // four is drawn fully at random instead.
    const std::string alphabet = std::string("\x1b[O<;:~M0123456789mIZu\x80\xbf\xc3\xe2\xf0\xff\x03\r ", 30) + "abq";
    for (int round = 0; round < 20000; ++round) {
        std::size_t size = random() % 24;
        // An exact-size heap copy, one byte when empty, so that any read past the input falls out
        // of bounds where the sanitizer sees it.
        std::unique_ptr<char[]> bytes(new char[size == 0 ? 1 : size]);
        for (std::size_t i = 0; i < size; ++i) {
            bytes[i] = random() % 4 == 0 ? static_cast<char>(random() % 256) : alphabet[random() % alphabet.size()];
        }
        std::string_view input(bytes.get(), size);
        // Each step decodes what is left twice. While more bytes may follow it may consume
        // nothing, but never more than it has. Once none can follow it must consume at least one
        // byte, which makes the loop end.
        while (!input.empty()) {
            DecodeStep waiting = decode_input(input, true);
            ASSERT_LE(waiting.consumed, input.size());
            DecodeStep settled = decode_input(input, false);
            ASSERT_GT(settled.consumed, 0u) << "no progress on " << std::string(input);
            ASSERT_LE(settled.consumed, input.size());
            if (settled.event) {
                if (auto* k = std::get_if<base::KeyEvent>(&*settled.event)) {
                    // A character event must never carry a C0 control, DEL or a C1 control as its
                    // character.
                    ASSERT_FALSE(k->code == base::KeyCode::Char && (k->ch < 0x20 || (k->ch >= 0x7f && k->ch < 0xa0)));
                }
            }
            input.remove_prefix(settled.consumed);
        }
    }
}

}  // namespace

}  // namespace tv::tui
