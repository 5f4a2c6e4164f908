#pragma once

// The market `tickvane-feed serve` sends, as the client stores it: the demo
// generator's rows (eleven weighted sectors, made-up names, a few rows lacking
// optional members, about one in a hundred untraded, prices from cents to
// hundreds of dollars) applied as one snapshot. The seed is fixed so runs compare.

#include <cstddef>
#include <cstdint>
#include <utility>

#include "market.hpp"
#include "model/app.hpp"

inline App demo_app(std::size_t rows, std::uint64_t max_rows) {
    Market market = make_market(3, rows);
    App app = App::create(max_rows);
    apply_snapshot(app, std::move(market.rows));
    return app;
}
