#include "view/table_cells.hpp"

#include "tui/width.hpp"

namespace tv::view {

namespace {

// Padding counts display columns, so a wide character takes two of them.
std::size_t padding_for(std::string_view text, std::size_t width) {
    std::size_t used = tui::text_width(text);
    return used < width ? width - used : 0;
}

}  // namespace

std::string pad_after(std::string_view text, std::size_t width) {
    std::string out(" ");
    out.append(text);
    out.append(padding_for(text, width), ' ');
    return out;
}

std::string pad_before(std::string_view text, std::size_t width) {
    std::string out(" ");
    out.append(padding_for(text, width), ' ');
    out.append(text);
    return out;
}

}  // namespace tv::view
