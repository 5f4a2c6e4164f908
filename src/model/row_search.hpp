#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tv::model {

// The table's text search, on the texts as the screen draws them
// (base::drawn_text), so that a row matches what it shows. The typed text is
// upper-cased once; a row matches when that text occurs in its symbol as
// stored, or in its upper-cased name.
class RowSearch {
public:
    explicit RowSearch(std::string_view search);

    // `upper_name`: the row's name upper-cased and as drawn, as the row map
    // keeps it; `flags`: the row's flags, which tell whether its symbol is
    // drawn otherwise than stored.
    bool matches(std::string_view sym, std::string_view upper_name, std::uint8_t flags) const;

private:
    std::string needle_;
};

}  // namespace tv::model
