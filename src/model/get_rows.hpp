#pragma once

#include <cstdint>
#include <vector>

#include "model/app.hpp"
#include "model/symbol_row.hpp"

namespace tv::model {

// The list the table draws: the rows of the current tab that pass its filter,
// have a positive `last` and match the search, in the tab's order (equal keys
// keep the order their symbols were first stored in), cut at `max_rows`.
// Copies, never references into the record. Call with the state mutex held.
std::vector<SymbolRow> get_rows(const App& app);

// The part of get_rows(app) from position `first`, at most `count` rows: only
// those rows are ranked in full and copied.
std::vector<SymbolRow> get_rows_window(const App& app, std::uint64_t first, std::uint64_t count);

// The same rows as get_rows_window, as pointers into the record instead of
// copies: for drawing, which reads them under the mutex it already holds.
// Valid until the mutex is released.
std::vector<const SymbolRow*> get_row_refs_window(const App& app, std::uint64_t first, std::uint64_t count);

// get_rows(app).size(), without sorting or copying any row.
std::uint64_t count_rows(const App& app);

}  // namespace tv::model
