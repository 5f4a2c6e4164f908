#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "model/column_sort.hpp"
#include "model/feed_status.hpp"
#include "model/row_map.hpp"
#include "model/symbol_row.hpp"

namespace tv::model {

// What the keys and the mouse change. A frame is drawn again whenever any of
// it changes, so it is compared whole.
struct ViewState {
    bool search_mode = false;
    std::string search;
    std::uint64_t tab = 0;
    std::uint64_t scroll = 0;
    // The symbol whose row the key help line gives way to, after a click on it.
    std::optional<std::string> details;
    // The order a click on a column header chose; none keeps the tab's own.
    std::optional<ColumnSort> sort;

    bool operator==(const ViewState&) const = default;
};

// The one state record: every known row plus the view state.
struct App {
    RowMap rows;
    ViewState view;
    std::uint64_t max_rows = 0;
    FeedStatus feed;

    // Whether the WebSocket is open.
    bool connected() const { return feed.open(); }

    // `new` is reserved in C++, so the constructor function is `create`.
    static App create(std::uint64_t max_rows);
};

// A full snapshot: removes every row, then inserts each row in list order; a
// later row with the same symbol wins. The earlier rows are left in `rows`, to
// be freed outside the mutex.
void apply_snapshot(App& app, std::vector<SymbolRow>&& rows);

// The same snapshot, its rows stored and described beforehand in `rows`
// (RowMap::assign), which can be done without the mutex: taking them over is
// then a swap. The earlier rows are left in `rows`, to be freed outside the mutex.
void apply_snapshot(App& app, RowMap& rows);

// The same snapshot, its `count` rows written one at a time by `next_row`
// straight over the stored rows, whose storage serves again: the new rows
// never lie beside the old ones. Should an allocation fail part way, the rows
// are emptied and the failure passed on.
void apply_snapshot(App& app, std::size_t count, const RowSource& next_row);

// An update: inserts each row in list order, replacing the whole stored row of
// its symbol; rows of other symbols stay. Each row of `rows` is moved from,
// and a row that replaced one is left holding the storage of the replaced
// row's texts (std::string's move assignment in libstdc++ hands it back), for
// the next message to be read into.
void apply_update(App& app, std::vector<SymbolRow>& rows);
inline void apply_update(App& app, std::vector<SymbolRow>&& rows) { apply_update(app, rows); }

// The record as the main loop and the feed task share it: one mutex, no other lock.
struct SharedApp {
    std::mutex mutex;
    App app;
    // What the feed's changes are dated by.
    Clock clock = &std::chrono::steady_clock::now;
};

using SharedAppHandle = std::shared_ptr<SharedApp>;

}  // namespace tv::model
