/*
 * Stores a cell's text inline, cut to capacity before a whole character, and writes it to a
 * stream.
 */
#include "tui/output/cell.hpp"

#include <ostream>

#include "base/utf8.hpp"

namespace tv::tui {

void CellText::assign(std::string_view text) {
    // Bytes past the size must stay zero for the defaulted equality to hold.
    bytes_.fill('\0');
    std::string_view kept = base::cut_utf8(text, capacity);
    for (std::size_t i = 0; i < kept.size(); ++i) bytes_[i] = kept[i];
    size_ = static_cast<std::uint8_t>(kept.size());
}

std::ostream& operator<<(std::ostream& out, const CellText& text) { return out << text.view(); }

}  // namespace tv::tui
