/*
 * Reads rendered text back from a terminal for tests: one helper finds the display column where a
 * text match starts, and the other takes the first word of each bordered table row.
 */
#include "support/screen_reading.hpp"

namespace tv::test_support {

int column_of(const VtermScreen& screen, std::uint16_t row, std::string_view text) {
    std::string line;
    std::vector<int> column_at;  // byte offset -> column
    for (std::uint16_t x = 0; x < screen.columns(); ++x) {
        std::string cell = screen.cell_text(x, row);
        if (cell.empty()) continue;
        // Every byte of a cell's text records that cell's column, so a byte offset found in the
        // joined line maps back to a column; a 3-byte character at column 5 adds 5, 5, 5.
        column_at.insert(column_at.end(), cell.size(), x);
        line += cell;
    }
    std::size_t at = line.find(text);
    return at == std::string::npos ? -1 : column_at[at];
}

std::vector<std::string> listed_symbols(const PtySession& session, std::uint16_t first_row) {
    constexpr std::string_view border = "│ ";
    std::vector<std::string> symbols;
    // The last two lines are the footer and the bottom border.
    for (std::uint16_t y = first_row; y + 2 < session.rows(); ++y) {
        std::string line = session.line(y);
        std::size_t start = line.find(border);
        if (start == std::string::npos) break;
        start += border.size();
        std::size_t end = line.find(' ', start);
        std::string word = line.substr(start, end == std::string::npos ? end : end - start);
        // Stops at a row that is blank after the border, holds another border there, or starts
        // with 1-8:.
        if (word.empty() || word == "│" || word.starts_with("1-8:")) break;
        symbols.push_back(word);
    }
    return symbols;
}

}  // namespace tv::test_support
