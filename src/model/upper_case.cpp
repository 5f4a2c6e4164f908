#include "model/upper_case.hpp"

#include <unicode/ucasemap.h>

#include <algorithm>
#include <cstdint>
#include <limits>

namespace tv::model {

namespace {

bool is_ascii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

char ascii_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

void ascii_upper_into(std::string_view text, std::string& out) {
    out.resize(text.size());
    std::transform(text.begin(), text.end(), out.begin(), ascii_upper);
}

// The root locale ("") selects the mapping without language rules (no Turkish
// dotted i). The map is only read after opening, so all threads may share it;
// it lives as long as the process.
const UCaseMap* root_case_map() {
    static const UCaseMap* const map = [] {
        UErrorCode status = U_ZERO_ERROR;
        UCaseMap* opened = ucasemap_open("", 0, &status);
        return U_SUCCESS(status) ? opened : nullptr;
    }();
    return map;
}

}  // namespace

void upper_case_into(std::string_view text, std::string& out) {
    // Plain ASCII maps only a-z, exactly as the full mapping does, at a tenth of the cost.
    if (is_ascii(text)) {
        ascii_upper_into(text, out);
        return;
    }
    const UCaseMap* map = root_case_map();
    constexpr std::size_t icu_limit = std::numeric_limits<std::int32_t>::max() / 4;
    if (map == nullptr || text.size() > icu_limit) {
        // Only without memory for the map, or with a text no feed delivers:
        // upper-case what can be done without ICU rather than fail.
        ascii_upper_into(text, out);
        return;
    }
    const auto source_length = static_cast<std::int32_t>(text.size());
    // Most characters keep their length; retry once with the exact size if not.
    out.resize(text.size() + text.size() / 2 + 8);
    UErrorCode status = U_ZERO_ERROR;
    std::int32_t length = ucasemap_utf8ToUpper(map, out.data(), static_cast<std::int32_t>(out.size()), text.data(),
                                               source_length, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        out.resize(static_cast<std::size_t>(length));
        status = U_ZERO_ERROR;
        length = ucasemap_utf8ToUpper(map, out.data(), static_cast<std::int32_t>(out.size()), text.data(),
                                      source_length, &status);
    }
    if (U_FAILURE(status)) {
        ascii_upper_into(text, out);
        return;
    }
    out.resize(static_cast<std::size_t>(length));
}

std::string upper_case(std::string_view text) {
    std::string out;
    upper_case_into(text, out);
    return out;
}

}  // namespace tv::model
