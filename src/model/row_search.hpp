#pragma once

#include <string>
#include <string_view>

#include "model/symbol_row.hpp"

namespace tv::model {

// The table's text search. The typed text is upper-cased once; a row matches
// when that text occurs in its symbol as stored, or in its upper-cased name.
class RowSearch {
public:
    explicit RowSearch(std::string_view search);

    bool matches(const SymbolRow& row);

private:
    std::string needle_;
    std::string name_buffer_;  // reused for every name, to spare an allocation per row
};

}  // namespace tv::model
