#pragma once

#include <algorithm>
#include <cstdint>

namespace tv::tui {

// A rectangle of terminal cells; the origin is the top-left cell of the terminal.
struct Rect {
    std::uint16_t x = 0;
    std::uint16_t y = 0;
    std::uint16_t width = 0;
    std::uint16_t height = 0;

    bool operator==(const Rect&) const = default;

    std::uint32_t area() const { return std::uint32_t{width} * height; }
    bool empty() const { return width == 0 || height == 0; }
    // One past the last column and row, saturating at the coordinate limit.
    std::uint16_t right() const {
        return static_cast<std::uint16_t>(std::min<std::uint32_t>(std::uint32_t{x} + width, 0xffff));
    }
    std::uint16_t bottom() const {
        return static_cast<std::uint16_t>(std::min<std::uint32_t>(std::uint32_t{y} + height, 0xffff));
    }

    // The rectangle less `margin` cells on every side; each dimension floors at 0.
    Rect inner(std::uint16_t margin = 1) const {
        std::uint32_t twice = 2u * margin;
        if (width < twice || height < twice) {
            return Rect{x, y, 0, 0};
        }
        return Rect{static_cast<std::uint16_t>(x + margin), static_cast<std::uint16_t>(y + margin),
                    static_cast<std::uint16_t>(width - twice), static_cast<std::uint16_t>(height - twice)};
    }

    Rect intersection(const Rect& other) const {
        std::uint16_t left = std::max(x, other.x);
        std::uint16_t top = std::max(y, other.y);
        std::uint16_t r = std::min(right(), other.right());
        std::uint16_t b = std::min(bottom(), other.bottom());
        if (r <= left || b <= top) return Rect{left, top, 0, 0};
        return Rect{left, top, static_cast<std::uint16_t>(r - left), static_cast<std::uint16_t>(b - top)};
    }

    bool contains(std::uint16_t column, std::uint16_t row) const {
        return column >= x && column < right() && row >= y && row < bottom();
    }
};

}  // namespace tv::tui
