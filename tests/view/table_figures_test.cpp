#include "view/table_view.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "table_testing.hpp"

namespace tv::view {

namespace {

// A cell read back as a user reads it: the number times its unit, and how far
// the true value may lie from it given the last digit shown.
struct ReadBack {
    double value = 0;
    double tolerance = 0;
};

// Figure columns of the table: where each starts inside the box, its width,
// and the text around the number that it must show.
struct FigureColumn {
    const char* name;
    std::size_t x;
    std::size_t width;
    std::string_view prefix;  // "$", or empty
    std::string_view suffix;  // "%" or "x", or empty
    bool units;               // may end in K, M or B
};

std::optional<ReadBack> read_back(std::string_view text, const FigureColumn& column) {
    if (!text.starts_with(column.prefix) || !text.ends_with(column.suffix)) return std::nullopt;
    text.remove_prefix(column.prefix.size());
    text.remove_suffix(column.suffix.size());
    double scale = 1;
    if (column.units && !text.empty()) {
        const char unit = text.back();
        scale = unit == 'K' ? 1e3 : unit == 'M' ? 1e6 : unit == 'B' ? 1e9 : 1;
        if (scale != 1) text.remove_suffix(1);
    }
    const std::string number(text);
    if (number.empty()) return std::nullopt;
    char* end = nullptr;
    const double shown = std::strtod(number.c_str(), &end);
    if (end != number.c_str() + number.size()) return std::nullopt;
    const std::size_t e = number.find('e');
    const std::string mantissa = number.substr(0, e);
    const int exponent = e == std::string::npos ? 0 : std::atoi(number.c_str() + e + 1);
    const std::size_t point = mantissa.find('.');
    const int decimals = point == std::string::npos ? 0 : static_cast<int>(mantissa.size() - point - 1);
    return ReadBack{shown * scale, 0.5 * std::pow(10.0, exponent - decimals) * scale};
}

// Realistic extremes and every point where a text changes form, each with its
// neighbours, in the column that shows it.
TEST(TableViewTest, EveryFigureReadsBackAsItsValue) {
    enum Column { Last, Chg, Vol, RVol, Gap, Hod, HodCount, DVol, Vpm };
    const std::vector<FigureColumn> columns = {
        {"Last", 8, 8, "", "", false},   {"Chg%", 17, 8, "", "%", false}, {"Vol", 26, 8, "", "", true},
        {"RVol", 35, 7, "", "x", false}, {"Gap%", 43, 8, "", "%", false}, {"HOD", 52, 8, "", "", false},
        {"HOD#", 61, 7, "", "", true},   {"$Vol", 69, 8, "$", "", true},  {"VPM", 78, 7, "", "", true},
    };
    struct Case {
        Column column;
        double value;
    };
    const std::vector<Case> cases = {
        {Last, 0.0001},
        {Last, 0.99999},
        {Last, 1},
        {Last, 9999.99},
        {Last, 9999.994},
        {Last, 9999.995},
        {Last, 12345.67},
        {Last, 99999.949},
        {Last, 99999.95},
        {Last, 99999.951},
        {Last, 712345.67},
        {Last, 9999999.49},
        {Last, 9999999.5},
        {Last, 1e9},
        {Last, 1e300},
        {Hod, -3.5},
        {Hod, -12.3456},
        {Hod, -999999.49},
        {Hod, -999999.5},
        {Hod, 1234567.891},
        {Chg, -0.04},
        {Chg, 999.94},
        {Chg, 999.95},
        {Chg, 1534.92},
        {Chg, -999.94},
        {Chg, -999.95},
        {Chg, -1534.92},
        {Chg, 99999.49},
        {Chg, 99999.5},
        {Gap, -99999.5},
        {Gap, 123456.78},
        {Gap, -1e300},
        {RVol, 999.94},
        {RVol, 999.95},
        {RVol, 2043.7},
        {RVol, -99.94},
        {RVol, -99.95},
        {RVol, 99999.49},
        {RVol, 99999.5},
        {RVol, -9999.5},
        {Vol, 999},
        {Vol, 1000},
        {Vol, 999999},
        {Vol, 1000000},
        {Vol, 999949999},
        {Vol, 999950000},
        {Vol, 1000000001},
        {Vol, 35030400000},
        {Vol, 999949999999},
        {Vol, 999950000000},
        {Vol, 99999499999999},
        {Vol, 99999500000000},
        {Vol, 9.2e18},
        {Vol, -99999},
        {Vol, -100000},
        {Vpm, 999999},
        {Vpm, 999949999},
        {Vpm, 999950000},
        {Vpm, 1000000001},
        {Vpm, 999950000000},
        {Vpm, -9.2e18},
        {DVol, 999.5},
        {DVol, 999999.9},
        {DVol, 999949999},
        {DVol, 999950000},
        {DVol, 1283400000},
        {DVol, 35030400000},
        {DVol, 999949999999},
        {DVol, 999950000000},
        {DVol, 99999500000000},
        {DVol, -5000},
        {DVol, -999999},
        {DVol, 1e300},
        {HodCount, 999999},
        {HodCount, 1000000},
        {HodCount, std::numeric_limits<std::uint32_t>::max()},
    };

    std::vector<model::SymbolRow> rows;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        char sym[24];
        std::snprintf(sym, sizeof sym, "R%03zu", i);  // listed in case order
        model::SymbolRow row = symbol(sym, 10);
        const double v = cases[i].value;
        switch (cases[i].column) {
            case Last: row.last = v; break;
            case Chg: row.chg = v; break;
            case Vol: row.vol = static_cast<std::int64_t>(v); break;
            case RVol: row.rvol = v; break;
            case Gap: row.gap = v; break;
            case Hod: row.hod = v; break;
            case HodCount: row.hodc = static_cast<std::uint32_t>(v); break;
            case DVol: row.dvol = v; break;
            case Vpm: row.vpm = static_cast<std::int64_t>(v); break;
        }
        rows.push_back(std::move(row));
    }
    model::App app = model::App::create(cases.size());
    model::apply_snapshot(app, std::move(rows));
    app.view.tab = all_tab;
    Drawn drawn = draw(app, wide, static_cast<std::uint16_t>(cases.size() + 6));
    const std::vector<std::string> lines = drawn.lines();

    for (std::size_t i = 0; i < cases.size(); ++i) {
        const FigureColumn& column = columns[cases[i].column];
        const double value = cases[i].value;
        // Every cell here is ASCII; skip the left border's three bytes.
        const std::string cell = lines[4 + i].substr(3 + column.x, column.width);
        char shown_value[32];
        std::snprintf(shown_value, sizeof shown_value, "%.17g", value);
        SCOPED_TRACE(std::string(column.name) + " " + shown_value + ": \"" + cell + "\"");
        // One space, then the text right-aligned: a text that filled the
        // column would have been cut at its edge.
        EXPECT_EQ(cell.front(), ' ');
        std::optional<ReadBack> read = read_back(cell.substr(cell.find_first_not_of(' ')), column);
        if (!read) {
            ADD_FAILURE() << "not a number with its unit";
            continue;
        }
        // A few units in the last place of slack for the binary arithmetic.
        const double slack = 4 * std::numeric_limits<double>::epsilon() * std::abs(value);
        EXPECT_LE(std::abs(read->value - value), read->tolerance + slack) << "read back as " << read->value;
    }
}

}  // namespace

}  // namespace tv::view
