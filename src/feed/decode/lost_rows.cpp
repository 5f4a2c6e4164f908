#include "feed/decode/lost_rows.hpp"

#include <string>

#include "feed/decode/rejection_reasons.hpp"

namespace tv::feed {

bool rejection_loses_rows(std::string_view text, const Rejection& rejection) {
    // The reason's words up to the quoted type name.
    static const std::string unknown_type = [] {
        std::string words = reason::unknown_type("");
        return words.substr(0, words.find('"'));
    }();
    if (!rejection.reason.starts_with(unknown_type)) return true;
    // An object lists its rows under "symbols"; an array, in its second
    // element, which is not looked for.
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first != std::string_view::npos && text[first] == '[') return true;
    return text.find("\"symbols\"") != std::string_view::npos;
}

}  // namespace tv::feed
