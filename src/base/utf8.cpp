#include "base/utf8.hpp"

#include <unicode/utf8.h>

#include <cstdint>

bool is_valid_utf8(std::string_view text) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int32_t>(text.size());
    std::int32_t i = 0;
    while (i < length) {
        if (bytes[i] < 0x80) {  // the common case, without the macro's branches
            ++i;
            continue;
        }
        UChar32 c;
        // U8_NEXT gives a negative value for every ill-formed sequence,
        // surrogates and overlong forms included.
        U8_NEXT(bytes, i, length, c);
        if (c < 0) return false;
    }
    return true;
}
