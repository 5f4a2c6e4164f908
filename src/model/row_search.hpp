#pragma once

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

    // `upper_name`: the row's name upper-cased and as drawn, as the row map keeps it.
    bool matches(std::string_view sym, std::string_view upper_name) const;

private:
    std::string needle_;
};

}  // namespace tv::model
