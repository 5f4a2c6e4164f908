#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "model/app.hpp"
#include "model/row_facts.hpp"
#include "model/upper_case.hpp"

namespace tv::model {

namespace {

SymbolRow stored_row(std::string sym, double last) { return SymbolRow{.sym = std::move(sym), .last = last}; }

std::vector<std::pair<std::string, double>> stored(const App& app) {
    std::vector<std::pair<std::string, double>> out;
    for (const SymbolRow& r : app.rows) out.emplace_back(r.sym, r.last);
    return out;
}

// Every stored row is found under its own symbol, at its own place.
void expect_index_matches(const App& app) {
    for (const SymbolRow& r : app.rows) {
        const SymbolRow* found = app.rows.find(r.sym);
        EXPECT_EQ(found, &r) << r.sym;
    }
}

using Stored = std::vector<std::pair<std::string, double>>;

// A snapshot written over the stored rows one row at a time.
void refill_snapshot(App& app, const std::vector<SymbolRow>& rows) {
    std::size_t next = 0;
    apply_snapshot(app, rows.size(), [&](SymbolRow& row) { row = rows[next++]; });
}

TEST(RowMap, SnapshotKeepsTheLaterDuplicateAtTheFirstPlace) {
    struct Case {
        const char* what;
        std::vector<SymbolRow> snapshot;
        Stored expected;
    };
    const Case cases[] = {
        {"no duplicates", {stored_row("A", 1), stored_row("B", 2), stored_row("C", 3)}, {{"A", 1}, {"B", 2}, {"C", 3}}},
        {"interleaved",
         {stored_row("A", 1), stored_row("B", 1), stored_row("A", 2), stored_row("C", 1), stored_row("B", 2),
          stored_row("A", 3)},
         {{"A", 3}, {"B", 2}, {"C", 1}}},
        {"one symbol only", {stored_row("X", 1), stored_row("X", 2), stored_row("X", 3)}, {{"X", 3}}},
        {"duplicate at the end",
         {stored_row("A", 1), stored_row("B", 1), stored_row("C", 1), stored_row("A", 9)},
         {{"A", 9}, {"B", 1}, {"C", 1}}},
    };
    for (const Case& c : cases) {
        App app = App::create(50);
        apply_snapshot(app, {stored_row("OLD", 5), stored_row("A", 7)});
        apply_snapshot(app, std::vector<SymbolRow>(c.snapshot));
        EXPECT_EQ(stored(app), c.expected) << c.what;
        expect_index_matches(app);
        EXPECT_EQ(app.rows.find("OLD"), nullptr) << c.what;

        // The same rows upserted one by one into an empty record give the same result.
        App one_by_one = App::create(50);
        apply_update(one_by_one, std::vector<SymbolRow>(c.snapshot));
        EXPECT_EQ(stored(one_by_one), c.expected) << c.what;
    }
}

TEST(RowMap, UpdateAfterSnapshotReplacesInPlaceAndAppendsNewSymbols) {
    App app = App::create(50);
    apply_snapshot(app, {stored_row("A", 1), stored_row("B", 1), stored_row("C", 1)});
    apply_update(app, {stored_row("B", 2), stored_row("D", 1), stored_row("A", 2)});
    EXPECT_EQ(stored(app), (Stored{{"A", 2}, {"B", 2}, {"C", 1}, {"D", 1}}));
    expect_index_matches(app);
}

TEST(RowMap, AbsentSymbolsAreNotFound) {
    App app = App::create(50);
    EXPECT_EQ(app.rows.find("A"), nullptr);
    apply_snapshot(app, {stored_row("AB", 1), stored_row("B", 1)});
    for (const char* absent : {"A", "ABC", "", "b"}) {
        EXPECT_EQ(app.rows.find(absent), nullptr) << absent;
        EXPECT_FALSE(app.rows.contains(absent)) << absent;
        EXPECT_THROW((void)app.rows.at(absent), std::out_of_range) << absent;
    }
    apply_snapshot(app, {});
    EXPECT_EQ(app.rows.find("AB"), nullptr);
}

// The replaced rows come back in the message's list, so the feed frees them
// after releasing the state mutex.
TEST(RowMap, SnapshotLeavesTheEarlierRowsInTheMessage) {
    App app = App::create(50);
    apply_snapshot(app, {stored_row("A", 1), stored_row("B", 2)});
    std::vector<SymbolRow> message{stored_row("C", 3)};
    apply_snapshot(app, std::move(message));
    EXPECT_EQ(stored(app), (Stored{{"C", 3}}));
    ASSERT_EQ(message.size(), 2u);
    EXPECT_EQ(message[0].sym, "A");
    EXPECT_EQ(message[1].sym, "B");
}

// Long runs of snapshots (stored anew or written over the rows) and updates
// with many repeated symbols, against an ordered model: the rows, their order and the index must all agree with it.
TEST(RowMap, AgreesWithAModelOverRandomMessages) {
    std::mt19937 random(12345);
    // Short and heap-sized symbols, so both kinds of string move between places.
    auto symbol = [&random] {
        const int n = static_cast<int>(random() % 40);
        return n % 2 ? "S" + std::to_string(n) : "LONG-SYMBOL-NAME-" + std::to_string(n);
    };
    App app = App::create(50);
    Stored model;
    auto model_upsert = [&model](const std::string& sym, double last) {
        for (auto& [s, l] : model) {
            if (s == sym) {
                l = last;
                return;
            }
        }
        model.emplace_back(sym, last);
    };
    for (int message = 0; message < 300; ++message) {
        const bool snapshot = random() % 4 == 0;
        std::vector<SymbolRow> rows;
        const int count = static_cast<int>(random() % 60);
        for (int i = 0; i < count; ++i) rows.push_back(stored_row(symbol(), message * 100 + i));
        if (snapshot) model.clear();
        for (const SymbolRow& r : rows) model_upsert(r.sym, r.last);
        if (snapshot && random() % 2 == 0) {
            refill_snapshot(app, rows);
        } else if (snapshot) {
            apply_snapshot(app, std::move(rows));
        } else {
            apply_update(app, std::move(rows));
        }
        ASSERT_EQ(stored(app), model) << "message " << message;
        expect_index_matches(app);
        // And a symbol no longer stored is not found.
        for (int n = 0; n < 40; ++n) {
            const std::string sym = n % 2 ? "S" + std::to_string(n) : "LONG-SYMBOL-NAME-" + std::to_string(n);
            const bool modelled =
                std::any_of(model.begin(), model.end(), [&](const auto& r) { return r.first == sym; });
            ASSERT_EQ(app.rows.find(sym) != nullptr, modelled) << sym << ", message " << message;
        }
    }
}

// What lies beside each row (facts, tab bits, tab keys, sector number,
// upper-cased name) must be what the row alone gives, after any run of
// snapshots and updates that replace rows with others of different sectors
// and names; sector numbers count their rows exactly and are reused, so the
// table stays as small as the rows, and replaced names do not pile up.
TEST(RowMap, DescriptionsFollowEveryChange) {
    std::mt19937 random(777);
    auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    const std::optional<std::string> sectors[] = {std::nullopt, "Technology", "Energy", "", "Communication Services"};
    // Names that shrink, grow and change length when upper-cased ("ß").
    const std::optional<std::string> names[] = {std::nullopt, "",      "Acme", "Acme Holdings Incorporated",
                                                "straße ag",  "Ørsted"};
    auto random_row = [&](int message) {
        SymbolRow r = stored_row("S" + std::to_string(pick(30)), pick(3) - 1.0);
        // Now and then a sector no other row has, which must not stay behind.
        r.sector = pick(6) == 0 ? std::optional<std::string>("Only " + std::to_string(message)) : sectors[pick(5)];
        if (pick(3) != 0) r.chg = pick(5) - 2.0;
        if (pick(2) != 0) r.gap = pick(5) - 2.0;
        r.vol = pick(5) - 2;
        r.hodc = static_cast<std::uint32_t>(pick(3));
        r.dvol = pick(4) * 1e6;
        r.name = pick(8) == 0 ? std::optional<std::string>("Name " + std::string(pick(40), 'x')) : names[pick(6)];
        return r;
    };
    App app = App::create(50);
    std::size_t most_rows = 0;
    for (int message = 0; message < 300; ++message) {
        std::vector<SymbolRow> rows;
        for (int i = pick(40); i > 0; --i) rows.push_back(random_row(message));
        const std::uint64_t before = app.rows.revision();
        const bool snapshot = pick(5) == 0;
        const bool changes = snapshot || !rows.empty();
        const int way = pick(3);
        if (snapshot && way == 0) {
            apply_snapshot(app, std::move(rows));
        } else if (snapshot && way == 1) {
            // Written over the stored rows and their descriptions.
            refill_snapshot(app, rows);
        } else if (snapshot) {
            // Stored and described away from the record, then swapped in.
            RowMap prepared;
            prepared.assign(std::move(rows));
            apply_snapshot(app, prepared);
        } else {
            apply_update(app, std::move(rows));
        }
        ASSERT_EQ(app.rows.revision() != before, changes);
        most_rows = std::max(most_rows, app.rows.size());

        const RowMap& map = app.rows;
        ASSERT_EQ(map.summary_facts().size(), map.size());
        ASSERT_EQ(map.flags().size(), map.size());
        ASSERT_EQ(map.tab_bits().size(), map.size());
        std::map<std::uint32_t, std::uint64_t> uses;
        std::size_t name_bytes = 0;
        std::array<std::uint64_t, TABS.size()> tab_counts{};
        for (std::size_t place = 0; place < map.size(); ++place) {
            const SymbolRow& r = map[place];
            const SummaryFacts& facts = map.summary_facts()[place];
            ASSERT_EQ(facts, make_summary_facts(r, facts.sector)) << "message " << message << ", " << r.sym;
            ASSERT_EQ(map.flags()[place], make_row_flags(r)) << "message " << message << ", " << r.sym;
            if (r.sector) {
                ASSERT_LT(facts.sector, map.sectors().id_bound());
                ASSERT_EQ(map.sectors().text(facts.sector), *r.sector);
                ++uses[facts.sector];
            } else {
                ASSERT_EQ(facts.sector, SectorTable::none);
            }
            ASSERT_EQ(map.tab_bits()[place], tab_bits(r));
            ASSERT_EQ(map.upper_name(place), upper_case(r.name.value_or(""))) << "message " << message << ", " << r.sym;
            name_bytes += map.upper_name(place).size();
            for (std::size_t tab = 0; tab < TABS.size(); ++tab) {
                const bool listed = (tab_bits(r) >> tab & 1u) != 0;
                tab_counts[tab] += listed;
                ASSERT_EQ(map.tab_keys(tab)[place], listed ? tab_key(TABS[tab], r) : UINT64_MAX) << TABS[tab].label;
            }
        }
        for (std::size_t tab = 0; tab < TABS.size(); ++tab) {
            ASSERT_EQ(map.tab_count(tab), tab_counts[tab]) << "message " << message << ", " << TABS[tab].label;
        }
        for (std::uint8_t flag = 1; flag != 0; flag = static_cast<std::uint8_t>(flag << 1)) {
            std::uint64_t count = 0;
            for (std::size_t place = 0; place < map.size(); ++place) count += (make_row_flags(map[place]) & flag) != 0;
            ASSERT_EQ(map.flag_count(flag), count) << "message " << message << ", flag " << int{flag};
        }
        for (std::uint32_t id = 0; id < map.sectors().id_bound(); ++id) {
            ASSERT_EQ(map.sectors().uses(id), uses.contains(id) ? uses[id] : 0) << "sector " << id;
        }
        ASSERT_LE(map.sectors().id_bound(), most_rows);
        // Replaced names never take more room than the stored ones.
        ASSERT_LE(map.upper_names_bytes(), 2 * name_bytes) << "message " << message;
    }
    const App copy = app;
    EXPECT_EQ(copy.rows.revision(), app.rows.revision());
}

}  // namespace

}  // namespace tv::model
