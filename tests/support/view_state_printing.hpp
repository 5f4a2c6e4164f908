/*
 * Gives a failing check a one-line form of a ViewState: details quoted or none, and the sort as
 * its column number and direction, or none.
 */
#pragma once

#include <ostream>

#include "model/app.hpp"

namespace tv::model {

// How a failing check prints a view state.
inline void PrintTo(const ViewState& view, std::ostream* out) {
    *out << "{mode " << view.search_mode << ", search \"" << view.search << "\", tab " << view.tab << ", scroll "
         << view.scroll << ", details " << (view.details ? "\"" + *view.details + "\"" : "none") << ", sort ";
    if (view.sort) {
        *out << "column " << static_cast<int>(view.sort->column) << (view.sort->ascending ? " up" : " down") << "}";
    } else {
        *out << "none}";
    }
}

}  // namespace tv::model
