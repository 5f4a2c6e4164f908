/*
 * Tests the App record's row map and view state. It checks that an app starts empty, that a
 * snapshot replaces every row while an update merges rows by symbol, that a later row for the same
 * symbol wins within one message, and that snapshots leave the view state untouched.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "model/app.hpp"
#include "support/view_state_printing.hpp"

namespace tv::model {

namespace {

// Sets only sym, last and name; every other field keeps its default.
SymbolRow row(std::string sym, double last, std::optional<std::string> name = std::nullopt) {
    SymbolRow r;
    r.sym = std::move(sym);
    r.last = last;
    r.name = std::move(name);
    return r;
}

// Sorted so that the comparisons do not depend on the map's visiting order.
std::vector<std::string> symbols(const App& app) {
    std::vector<std::string> out;
    for (const SymbolRow& value : app.rows) {
        out.push_back(value.sym);
    }
    std::sort(out.begin(), out.end());
    return out;
}

TEST(App, StartsEmpty) {
    App app = App::create(50);
    EXPECT_TRUE(app.rows.empty());
    EXPECT_EQ(app.view, ViewState{});
    EXPECT_EQ(app.max_rows, 50u);
    EXPECT_FALSE(app.connected());
    // A max_rows of zero is kept as given.
    EXPECT_EQ(App::create(0).max_rows, 0u);
}

TEST(App, SnapshotReplacesAndUpdateMerges) {
    App app = App::create(50);
    apply_snapshot(app, {row("S1", 1), row("S2", 2)});
    apply_update(app, {row("S2", 20), row("S3", 3)});
    EXPECT_EQ(symbols(app), (std::vector<std::string>{"S1", "S2", "S3"}));
    // The update replaced S2's last of 2 with 20 and added S3 beside S1.
    EXPECT_EQ(app.rows.at("S2").last, 20);
    apply_snapshot(app, {row("S4", 4)});
    EXPECT_EQ(symbols(app), (std::vector<std::string>{"S4"}));
    // An empty snapshot clears every row.
    apply_snapshot(app, {});
    EXPECT_TRUE(app.rows.empty());
}

TEST(App, UpdateReplacesWholeRow) {
    App app = App::create(50);
    apply_update(app, {row("AAPL", 1, "Apple")});
    // The second update carries no name, and the stored row loses its name, so an update writes
    // the whole row.
    apply_update(app, {row("AAPL", 2)});
    EXPECT_EQ(app.rows.at("AAPL").last, 2);
    EXPECT_FALSE(app.rows.at("AAPL").name.has_value());
}

TEST(App, LaterDuplicateInOneMessageWins) {
    App app = App::create(50);
    // Both rows share "X": the map keeps one, and it holds the later value 2.
    apply_snapshot(app, {row("X", 1), row("X", 2)});
    ASSERT_EQ(app.rows.size(), 1u);
    EXPECT_EQ(app.rows.at("X").last, 2);
    apply_update(app, {row("X", 3), row("X", 4)});
    EXPECT_EQ(app.rows.at("X").last, 4);
}

TEST(App, ViewStateSurvivesSnapshots) {
    App app = App::create(50);
    const ViewState view{.search_mode = true, .search = "AB", .tab = 3, .scroll = 7, .details = "A"};
    app.view = view;
    apply_snapshot(app, {row("A", 1)});
    EXPECT_EQ(app.view, view);
}

}  // namespace

}  // namespace tv::model
