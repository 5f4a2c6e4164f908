#include "model/row_search.hpp"

#include "base/utf8.hpp"
#include "model/row_facts.hpp"
#include "model/upper_case.hpp"

namespace tv::model {

RowSearch::RowSearch(std::string_view search) : needle_(base::drawn_text(upper_case(search))) {}

bool RowSearch::matches(std::string_view sym, std::string_view upper_name, std::uint8_t flags) const {
    if (needle_.empty() || upper_name.find(needle_) != std::string_view::npos) return true;
    // The needle holds only characters drawn as themselves, so a match in the
    // stored symbol is one in the drawn symbol too; only a symbol the screen
    // draws otherwise needs drawing to find one of the needle's "�".
    if (sym.find(needle_) != std::string_view::npos) return true;
    return (flags & row_flags::drawn_symbol) != 0 && base::drawn_text(sym).find(needle_) != std::string_view::npos;
}

}  // namespace tv::model
