#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tv::base {

// Text put together at compile time, so that texts made from constants (a
// default URL from the port and path) are constants too. Appending past the
// capacity fails to compile where the text is a constant.
template <std::size_t Capacity>
struct FixedText {
    std::array<char, Capacity> chars{};
    std::size_t size = 0;

    constexpr FixedText& append(std::string_view text) {
        for (char c : text) chars.at(size++) = c;
        return *this;
    }
    constexpr FixedText& append_decimal(std::uint64_t value) {
        std::array<char, 20> digits{};
        std::size_t count = 0;
        do {
            digits.at(count++) = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value != 0);
        while (count > 0) chars.at(size++) = digits.at(--count);
        return *this;
    }
    constexpr std::string_view view() const { return std::string_view(chars.data(), size); }
};

constexpr FixedText<20> decimal_text(std::uint64_t value) { return FixedText<20>{}.append_decimal(value); }

}  // namespace tv::base
