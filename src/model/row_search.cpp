#include "model/row_search.hpp"

#include "model/upper_case.hpp"

namespace tv::model {

RowSearch::RowSearch(std::string_view search) : needle_(upper_case(search)) {}

bool RowSearch::matches(std::string_view sym, std::string_view upper_name) const {
    return needle_.empty() || sym.find(needle_) != std::string_view::npos ||
           upper_name.find(needle_) != std::string_view::npos;
}

}  // namespace tv::model
