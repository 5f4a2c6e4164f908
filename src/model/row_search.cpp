#include "model/row_search.hpp"

#include "model/upper_case.hpp"

namespace tv::model {

RowSearch::RowSearch(std::string_view search) : needle_(upper_case(search)) {}

bool RowSearch::matches(const SymbolRow& row) {
    if (needle_.empty()) {
        return true;
    }
    if (std::string_view{row.sym}.find(needle_) != std::string_view::npos) {
        return true;
    }
    if (!row.name) {
        return false;
    }
    upper_case_into(*row.name, name_buffer_);
    return std::string_view{name_buffer_}.find(needle_) != std::string_view::npos;
}

}  // namespace tv::model
