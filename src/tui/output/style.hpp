#pragma once

#include <cstdint>
#include <optional>

namespace tv::tui {

// A cell colour: the terminal's default, a 256-colour palette entry, or 24-bit.
struct Color {
    enum class Kind : std::uint8_t { Default, Indexed, Rgb };
    Kind kind = Kind::Default;
    std::uint8_t index = 0;
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;

    bool operator==(const Color&) const = default;

    static constexpr Color indexed(std::uint8_t i) { return Color{Kind::Indexed, i, 0, 0, 0}; }
    static constexpr Color rgb(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
        return Color{Kind::Rgb, 0, red, green, blue};
    }
};

// The named colours used on screen, as palette entries.
namespace colors {
inline constexpr Color Default{};
inline constexpr Color Black = Color::indexed(0);
inline constexpr Color Red = Color::indexed(1);
inline constexpr Color Green = Color::indexed(2);
inline constexpr Color Yellow = Color::indexed(3);
inline constexpr Color Cyan = Color::indexed(6);
inline constexpr Color DarkGray = Color::indexed(8);
inline constexpr Color White = Color::indexed(15);
}  // namespace colors

// Text attributes, combined with |.
enum Attr : std::uint16_t {
    NoAttr = 0,
    Bold = 1,
    Dim = 2,
    Italic = 4,
    Underlined = 8,
    SlowBlink = 16,
    RapidBlink = 32,
    Reversed = 64,
    Hidden = 128,
    CrossedOut = 256,
};

// A change of style: unset colours leave a cell's colour as it is, `add` turns
// attributes on and `sub` turns them off. Patching lets a row style set the
// background and a cell style set the foreground of the same cells.
struct Style {
    std::optional<Color> fg;
    std::optional<Color> bg;
    std::optional<Color> underline_color;
    std::uint16_t add = NoAttr;
    std::uint16_t sub = NoAttr;

    bool operator==(const Style&) const = default;

    // `other` applied on top of this style.
    Style patch(const Style& other) const {
        Style out = *this;
        if (other.fg) out.fg = other.fg;
        if (other.bg) out.bg = other.bg;
        if (other.underline_color) out.underline_color = other.underline_color;
        out.add = static_cast<std::uint16_t>((out.add & ~other.sub) | other.add);
        out.sub = static_cast<std::uint16_t>((out.sub & ~other.add) | other.sub);
        return out;
    }
};

}  // namespace tv::tui
