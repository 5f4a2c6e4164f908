// Running out of memory while rows are applied leaves a record that still
// works: every row it holds is found under its symbol, and nothing points past
// the end. The feed task goes on after such a failure with the rows kept.
//
// This file replaces the global allocation functions of the test program with
// ones that can be told to fail; they otherwise pass everything to malloc.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "model/app.hpp"
#include "support/replaced_allocation.hpp"

namespace {

// Allocations left before one fails; negative: none fails.
thread_local long allocations_left = -1;

}  // namespace

void* test_allocate(std::size_t size) {
    if (allocations_left == 0) {
        allocations_left = -1;
        return nullptr;
    }
    if (allocations_left > 0) --allocations_left;
    return std::malloc(size == 0 ? 1 : size);
}

namespace tv::model {

namespace {

std::vector<SymbolRow> rows_named(const std::string& prefix, int count) {
    std::vector<SymbolRow> rows;
    for (int i = 0; i < count; ++i) rows.push_back(SymbolRow{.sym = prefix + std::to_string(i), .last = double(i)});
    return rows;
}

// Every stored row is found at its place, and every symbol looked up is
// either absent or found as itself.
void expect_consistent(const App& app, std::size_t at_least, const std::vector<std::string>& looked_up) {
    EXPECT_GE(app.rows.size(), at_least);
    for (const SymbolRow& row : app.rows) EXPECT_EQ(app.rows.find(row.sym), &row) << row.sym;
    for (const std::string& sym : looked_up) {
        const SymbolRow* found = app.rows.find(sym);
        if (found != nullptr) {
            EXPECT_EQ(found->sym, sym);
        }
    }
}

std::vector<std::string> symbols_of(const std::vector<SymbolRow>& rows) {
    std::vector<std::string> symbols;
    for (const SymbolRow& row : rows) symbols.push_back(row.sym);
    return symbols;
}

// Each allocation of a snapshot or an update fails in turn; whatever the map
// had then is still whole.
TEST(AllocationFailure, FailedSnapshotOrUpdateLeavesTheRowsWhole) {
    for (long fail_at = 0; fail_at < 12; ++fail_at) {
        SCOPED_TRACE("allocation " + std::to_string(fail_at) + " fails");
        App app = App::create(50);
        apply_snapshot(app, rows_named("OLD", 7));
        std::vector<SymbolRow> snapshot = rows_named("SNAP", 40);
        std::vector<SymbolRow> update = rows_named("UPD", 40);
        std::vector<std::string> tried = symbols_of(snapshot);
        for (const std::string& sym : symbols_of(update)) tried.push_back(sym);

        allocations_left = fail_at;
        try {
            apply_snapshot(app, std::move(snapshot));
            apply_update(app, std::move(update));
        } catch (const std::bad_alloc&) {}
        allocations_left = -1;
        expect_consistent(app, 7, tried);

        // The map goes on taking rows afterwards.
        apply_update(app, rows_named("LATER", 3));
        EXPECT_NE(app.rows.find("LATER2"), nullptr);
        expect_consistent(app, 10, tried);
    }
}

// A snapshot written over the stored rows fails either before it changes
// anything, or part way, which leaves no rows.
TEST(AllocationFailure, FailedSnapshotWrittenOverTheRowsLeavesThemOrNone) {
    bool emptied = false;
    for (long fail_at = 0; fail_at < 40; ++fail_at) {
        SCOPED_TRACE("allocation " + std::to_string(fail_at) + " fails");
        App app = App::create(50);
        apply_snapshot(app, rows_named("OLD", 7));
        // Symbols too long to be kept inside the string, so writing them allocates.
        const std::vector<SymbolRow> snapshot = rows_named("A-SYMBOL-TOO-LONG-FOR-THE-STRING-", 30);

        allocations_left = fail_at;
        try {
            std::size_t next = 0;
            apply_snapshot(app, snapshot.size(), [&](SymbolRow& row) { row = snapshot[next++]; });
        } catch (const std::bad_alloc&) {}
        allocations_left = -1;
        EXPECT_TRUE(app.rows.size() == 0 || app.rows.size() == 7 || app.rows.size() == 30) << app.rows.size();
        emptied = emptied || app.rows.empty();
        expect_consistent(app, 0, symbols_of(snapshot));

        apply_update(app, rows_named("LATER", 3));
        EXPECT_NE(app.rows.find("LATER2"), nullptr);
        expect_consistent(app, 3, symbols_of(snapshot));
    }
    EXPECT_TRUE(emptied);  // some failure came part way
}

}  // namespace

}  // namespace tv::model
