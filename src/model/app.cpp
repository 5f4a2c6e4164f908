/*
 * Builds the state record and applies feed messages to its rows: an update upserts row by row, and
 * each snapshot form replaces every stored row, by assign, swap or in-place refill.
 */
#include "model/app.hpp"

namespace tv::model {

App App::create(std::uint64_t max_rows) {
    App app;
    app.max_rows = max_rows;
    return app;
}

void apply_update(App& app, std::vector<SymbolRow>& rows) {
    for (SymbolRow& row : rows) {
        app.rows.upsert(std::move(row));
    }
}

void apply_snapshot(App& app, std::vector<SymbolRow>&& rows) { app.rows.assign(std::move(rows)); }

void apply_snapshot(App& app, RowMap& rows) { app.rows.swap(rows); }

void apply_snapshot(App& app, std::size_t count, const RowSource& next_row) { app.rows.refill(count, next_row); }

}  // namespace tv::model
