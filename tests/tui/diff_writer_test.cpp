/*
 * Checks write_diff, which turns the difference between two Buffer frames into terminal bytes: a
 * cursor move to the 1-based row and column of each changed run, SGR sequences only where the
 * style differs from the last cell sent, the cell text, and one closing reset. Small cases fix the
 * exact bytes for runs, row starts, wide characters, every colour kind, attribute switches and
 * no-colour mode. Two randomised checks then cover any cell contents. After the writer's own
 * sequences are stripped, the text must hold no control characters. Replaying the diffs of random
 * frame sequences into a libvterm screen must reproduce each frame.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "base/utf8.hpp"
#include "support/vterm_screen.hpp"
#include "tui/output/buffer.hpp"
#include "tui/output/diff_writer.hpp"
#include "tui/width.hpp"

namespace tv::tui {

namespace {

// Every diff ends with this reset, so an unchanged frame sends nothing else.
constexpr std::string_view reset = "\x1b[0m";

// Collects write_diff's output in a fresh string; no_color selects the mode in which colours are
// sent as empty SGR values.
std::string diff(const Buffer& previous, const Buffer& next, bool no_color = false) {
    std::string out;
    write_diff(previous, next, no_color, out);
    return out;
}

// A buffer at the origin filled with the empty buffer's cells; as the previous frame it makes
// every cell of the next frame that differs from it get sent.
Buffer blank(std::uint16_t width, std::uint16_t height) { return Buffer::empty(Rect{0, 0, width, height}); }

Style fg(Color color) { return Style{.fg = color}; }

TEST(DiffWriter, FirstFrameSendsEveryNonBlankCell) {
    Buffer next = blank(6, 3);
    next.set_stringn(0, 0, "ab", 6, Style{});
    next.set_stringn(2, 1, "cd", 6, fg(colors::Green));
    next.set_stringn(5, 2, "e", 6, Style{});
    // Cells that match the blank ones are skipped. The first run sends no SGR because its default
    // style matches the state the writer starts from. The green run at (2,1) becomes a move to
    // 2;3, then palette foreground 2 with a default background. The plain e then sends both
    // defaults back, so foreground and background go together here.
    EXPECT_EQ(diff(blank(6, 3), next),
              "\x1b[1;1Hab"
              "\x1b[2;3H\x1b[38;5;2;49mcd"
              "\x1b[3;6H\x1b[39;49me"
              "\x1b[0m");
}

TEST(DiffWriter, UnchangedFrameSendsOnlyTheReset) {
    Buffer frame = blank(10, 4);
    frame.set_stringn(0, 0, "same text", 10, fg(colors::Red));
    // Identical frames, styled or blank, give only the closing reset.
    EXPECT_EQ(diff(frame, frame), reset);
    EXPECT_EQ(diff(blank(10, 4), blank(10, 4)), reset);
}

TEST(DiffWriter, CursorMovesOnlyWhereChangesAreNotAdjacent) {
    Buffer previous = blank(8, 3);
    previous.set_stringn(0, 0, "abcdefgh", 8, Style{});
    Buffer one = previous;
    one.set_stringn(2, 0, "X", 1, Style{});
    // A single changed cell at column 2 of row 0 becomes a move to 1;3 and its text.
    EXPECT_EQ(diff(previous, one), "\x1b[1;3HX\x1b[0m");

    Buffer several = previous;
    several.set_stringn(1, 0, "XY", 2, Style{});  // a run: one move
    several.set_stringn(5, 0, "Z", 1, Style{});   // a gap on the same row
    several.set_stringn(0, 1, "W", 1, Style{});   // the next row
    several.set_stringn(7, 2, "V", 1, Style{});   // the last cell
    // Traced: XY at columns 1 and 2 is one run after one move. Z at column 5 needs a new move
    // because columns 3 and 4 are unchanged. W and V each start on another row, so each gets its
    // own move.
    EXPECT_EQ(diff(previous, several), "\x1b[1;2HXY\x1b[1;6HZ\x1b[2;1HW\x1b[3;8HV\x1b[0m");
}

TEST(DiffWriter, ARowEndDoesNotCountAsAdjacentToTheNextRow) {
    Buffer next = blank(2, 2);
    next.set_stringn(0, 0, "ab", 2, Style{});
    next.set_stringn(0, 1, "cd", 2, Style{});
    // After ab fills the two-column row, the cursor is not assumed to wrap; row 2 starts with its
    // own move to 2;1.
    EXPECT_EQ(diff(blank(2, 2), next), "\x1b[1;1Hab\x1b[2;1Hcd\x1b[0m");
}

TEST(DiffWriter, WideCharactersTakeTwoColumns) {
    Buffer wide = blank(5, 1);
    wide.set_stringn(0, 0, "株a", 5, Style{});
    // The covered column is not sent and "a" follows without a move.
    EXPECT_EQ(diff(blank(5, 1), wide), "\x1b[1;1H株a\x1b[0m");

    // Replacing a wide character rewrites the column it covered.
    Buffer narrow = blank(5, 1);
    narrow.set_stringn(0, 0, "xya", 5, Style{});
    // Column 1 holds a space rather than y, yet it is still sent right after x, because the column
    // the wide character covered is rewritten once column 0 changes. The a at column 2 matches and
    // is skipped.
    narrow.at(1, 0).symbol = " ";
    EXPECT_EQ(diff(wide, narrow), "\x1b[1;1Hx \x1b[0m");

    // A wide character that would not fit in the last column shows as a blank.
    Buffer squeezed = blank(2, 1);
    squeezed.at(1, 0).symbol = "株";
    EXPECT_EQ(diff(blank(2, 1), squeezed), "\x1b[1;2H \x1b[0m");
}

TEST(DiffWriter, EachColourKind) {
    struct Case {
        const char* name;
        Style style;
        std::string sequence;
    };
    // Each case pairs a style with the SGR expected before its first cell. Palette colours use
    // 38;5 or 48;5 with their index, and RGB colours use 38;2 or 48;2 with three components. The
    // unset side of the foreground/background pair is sent as its default, 39 or 49.
    const Case cases[] = {
        {"palette foreground", fg(colors::Red), "\x1b[38;5;1;49m"},
        {"palette background", Style{.bg = colors::Black}, "\x1b[39;48;5;0m"},
        {"palette white and dark gray", Style{.fg = colors::White, .bg = colors::DarkGray}, "\x1b[38;5;15;48;5;8m"},
        {"rgb foreground", fg(Color::rgb(10, 200, 30)), "\x1b[38;2;10;200;30;49m"},
        {"rgb background", Style{.bg = Color::rgb(1, 2, 3)}, "\x1b[39;48;2;1;2;3m"},
        {"underline colour", Style{.underline_color = colors::Yellow}, "\x1b[58;5;3m"},
    };
    for (const Case& c : cases) {
        Buffer next = blank(3, 1);
        next.set_stringn(0, 0, "ab", 2, c.style);
        next.set_stringn(2, 0, "c", 1, Style{});
        // Both cells share the style: it is sent once. The third cell goes
        // back to the default colours.
        std::string expected = "\x1b[1;1H" + c.sequence + "ab";
        // A style with only an underline colour leaves foreground and background alone, so going
        // back sends only 59; the other cases reset both colours with 39;49.
        expected += c.style.underline_color ? "\x1b[59m" : "\x1b[39;49m";
        expected += "c\x1b[0m";
        EXPECT_EQ(diff(blank(3, 1), next), expected) << c.name;
    }
}

TEST(DiffWriter, AttributesChangeOnlyWhereTheyDiffer) {
    Buffer next = blank(6, 1);
    next.set_stringn(0, 0, "a", 1, Style{.add = Bold});
    next.set_stringn(1, 0, "b", 1, Style{.add = Bold | Reversed});
    next.set_stringn(2, 0, "c", 1, Style{.add = Bold | Reversed});
    next.set_stringn(3, 0, "d", 1, Style{.add = Dim});
    next.set_stringn(4, 0, "e", 1, Style{.add = Italic | Underlined | CrossedOut});
    next.set_stringn(5, 0, "f", 1, Style{});
    // a turns bold on with 1, and b adds only 7; c repeats the style and sends nothing. For d,
    // 22;27 clears bold and reversed, and 2 comes after 22 so that the shared off code does not
    // cancel dim. The last two cells switch italic, underline and crossed-out on with 3;4;9 and
    // off with 23;24;29.
    EXPECT_EQ(diff(blank(6, 1), next),
              "\x1b[1;1H\x1b[1ma\x1b[7mbc"
              "\x1b[22;27;2md"  // bold and dim share their off code
              "\x1b[22;3;4;9me"
              "\x1b[23;24;29mf\x1b[0m");
}

TEST(DiffWriter, NoColorSendsEmptyColourValuesAndKeepsAttributes) {
    Buffer next = blank(5, 1);
    // In no-colour mode any colour change sends the empty sequence instead of colour values. b
    // keeps red and only drops bold, so it sends just 22. c, d and e each change some colour, so
    // each gets the empty sequence followed by 7 again.
    next.set_stringn(0, 0, "a", 1, Style{.fg = colors::Red, .add = Bold});
    next.set_stringn(1, 0, "b", 1, fg(colors::Red));
    next.set_stringn(2, 0, "c", 1, Style{.fg = colors::Green, .add = Reversed});
    next.set_stringn(3, 0, "d", 1, Style{.bg = Color::rgb(1, 2, 3), .add = Reversed});
    next.set_stringn(4, 0, "e", 1, Style{.underline_color = colors::Yellow, .add = Reversed});
    // "\x1b[;m" resets the attributes too, so they are sent again after it.
    EXPECT_EQ(diff(blank(5, 1), next, true),
              "\x1b[1;1H\x1b[;m\x1b[1ma"
              "\x1b[22mb"
              "\x1b[;m\x1b[7mc"
              "\x1b[;m\x1b[7md"
              "\x1b[;m\x1b[7me"
              "\x1b[0m");
}

TEST(DiffWriter, CellTextNeverSendsControlCharacters) {
    Buffer next = blank(6, 1);
    next.at(0, 0).symbol = "\x1b[2J";
    next.at(1, 0).symbol = "\x07";
    next.at(2, 0).symbol = "\xc2\x9b";  // C1 CSI
    next.at(3, 0).symbol = "\xff";
    next.at(4, 0).symbol = "";
    next.at(5, 0).symbol = "\xcc\x81\x7f";  // a mark with no base, then DEL
    // Each symbol holding such bytes is sent as one replacement character and the empty symbol as
    // a space, so all six cells stay one column wide and go out as one run after a single move.
    EXPECT_EQ(diff(blank(6, 1), next), "\x1b[1;1H\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd \xef\xbf\xbd\x1b[0m");
}

// The output less the writer's own cursor moves and SGR sequences.
std::string without_own_sequences(const std::string& out) {
    std::string text;
    for (std::size_t i = 0; i < out.size();) {
        if (out.compare(i, 2, "\x1b[") == 0) {
            std::size_t end = out.find_first_not_of("0123456789;", i + 2);
            // When find_first_not_of returns npos the sequence runs to the end of the output, and
            // it is then kept as text.
            if (end != std::string::npos && (out[end] == 'H' || out[end] == 'm')) {
                i = end + 1;
                continue;
            }
        }
        text += out[i++];
    }
    return text;
}

// What the writer sends, less its own sequences, is valid UTF-8 text free of
// C0, DEL and C1, whatever bytes the cells hold.
TEST(DiffWriter, RandomCellBytesGiveOnlyPrintableText) {
    // A fixed seed makes any failure repeatable.
    std::mt19937 random(7);
    for (int round = 0; round < 200; ++round) {
        Buffer next = blank(8, 2);
        for (std::uint16_t y = 0; y < 2; ++y) {
            for (std::uint16_t x = 0; x < 8; ++x) {
                std::string symbol;
                // Each cell gets 0 to 4 random bytes, so empty, truncated and invalid UTF-8
                // symbols all occur.
                for (std::size_t n = random() % 5; n > 0; --n) symbol += static_cast<char>(random() % 256);
                next.at(x, y).symbol = symbol;
            }
        }
        std::string text = without_own_sequences(diff(blank(8, 2), next));
        for (std::size_t pos = 0; pos < text.size();) {
            std::size_t start = pos;
            char32_t c = base::next_code_point(text, pos);
            ASSERT_FALSE(is_control(c)) << "round " << round << " byte " << start;
            // An encoded replacement character takes three bytes, so the check treats a
            // replacement read from a single byte as invalid UTF-8 in the output.
            ASSERT_FALSE(c == 0xfffd && pos == start + 1) << "invalid UTF-8 at " << start;
        }
    }
}

// Buffers of random text, wide characters, colours and attributes.
Buffer random_frame(std::mt19937& random, std::uint16_t width, std::uint16_t height) {
    // The texts mix one- and two-column characters, multi-character strings, a space and a letter
    // followed by a combining mark; up to 11 of them are placed, each with random colours and
    // attributes, and Color{} among the colours leaves a side unset.
    static const char* texts[] = {"a", "bc", "株", "式会", "é", "xyz", " ", "e\xcc\x81"};
    static const Color colours[] = {Color{}, colors::Red, colors::Green, colors::White, Color::rgb(9, 99, 199)};
    static const std::uint16_t attrs[] = {NoAttr, Bold, Reversed, Bold | Italic, Underlined | CrossedOut};
    Buffer frame = blank(width, height);
    for (int n = static_cast<int>(random() % 12); n > 0; --n) {
        Style style{.fg = colours[random() % 5], .bg = colours[random() % 5], .add = attrs[random() % 5]};
        auto x = static_cast<std::uint16_t>(random() % width);
        auto y = static_cast<std::uint16_t>(random() % height);
        frame.set_stringn(x, y, texts[random() % 8], width, style);
    }
    return frame;
}

// Compares each libvterm cell with the frame's cell. The expected underline colour is cleared, so
// it is not compared, and under no_color the expected colours are cleared too. Columns covered by
// a wide character must show a space rather than match the buffer cell.
void expect_screen_shows(const test_support::VtermScreen& screen, const Buffer& frame, bool no_color,
                         const std::string& where) {
    const Rect& area = frame.area();
    for (std::uint16_t y = 0; y < area.height; ++y) {
        std::size_t covered = 0;
        for (std::uint16_t x = 0; x < area.width; ++x) {
            Cell shown = screen.cell(x, y);
            Cell expected = frame.at(x, y);
            expected.underline_color = Color{};
            if (no_color) expected.fg = expected.bg = Color{};
            if (covered > 0) {
                --covered;
                EXPECT_EQ(shown.symbol, " ") << where << " at " << x << "," << y;
                continue;
            }
            // A two-column symbol sets covered to 1, so the next column is only checked for a
            // space.
            covered = text_width(expected.symbol) - 1;
            EXPECT_EQ(shown, expected) << where << " at " << x << "," << y << ": \"" << shown.symbol << "\" vs \""
                                       << expected.symbol << "\"";
        }
    }
}

// The changes alone must leave the terminal exactly as a full redraw would:
// play random frame pairs into libvterm and read the screen back.
TEST(DiffWriter, IncrementalFramesLeaveTheScreenAsTheyDescribe) {
    // Each mode runs 150 rounds of four frames. Each round starts a fresh 12x4 screen with a blank
    // previous frame to match it.
    for (bool no_color : {false, true}) {
        std::mt19937 random(no_color ? 11 : 5);
        for (int round = 0; round < 150; ++round) {
            test_support::VtermScreen screen(12, 4);
            Buffer shown = blank(12, 4);
            for (int frame = 0; frame < 4; ++frame) {
                Buffer next = random_frame(random, 12, 4);
                // Only the diff from the last frame is written, so any cell the writer skips
                // wrongly keeps stale content on screen and fails the check.
                screen.write(diff(shown, next, no_color));
                std::string where = "round " + std::to_string(round) + " frame " + std::to_string(frame);
                expect_screen_shows(screen, next, no_color, where);
                // Stops at the first failing frame so that one mismatch does not flood the log
                // with later ones.
                if (HasFailure()) return;
                shown = next;
            }
        }
    }
}

}  // namespace

}  // namespace tv::tui
