#pragma once

// The market `tickvane-feed serve` sends, as the client stores it: the demo
// generator's rows (eleven weighted sectors, made-up names, a few rows lacking
// optional members, about one in a hundred untraded, prices from cents to
// hundreds of dollars) applied as one snapshot. The seed is fixed so runs compare.

#include <cstddef>
#include <cstdint>
#include <utility>

#include "market/market.hpp"
#include "model/app.hpp"

inline tv::model::App demo_app(std::size_t rows, std::uint64_t max_rows) {
    tv::feed_tool::Market market = tv::feed_tool::make_market(3, rows);
    tv::model::App app = tv::model::App::create(max_rows);
    tv::model::apply_snapshot(app, std::move(market.rows));
    return app;
}
