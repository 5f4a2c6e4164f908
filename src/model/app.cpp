#include "model/app.hpp"

App App::create(std::uint64_t max_rows) {
    App app;
    app.max_rows = max_rows;
    return app;
}

void apply_update(App& app, std::vector<SymbolRow>&& rows) {
    for (SymbolRow& row : rows) {
        auto it = app.rows.find(std::string_view{row.sym});
        if (it != app.rows.end()) {
            it->second = std::move(row);
        } else {
            std::string key = row.sym;
            app.rows.emplace(std::move(key), std::move(row));
        }
    }
}

void apply_snapshot(App& app, std::vector<SymbolRow>&& rows) {
    app.rows.clear();
    apply_update(app, std::move(rows));
}
