/*
 * The tabs' row filters; a row without chg passes neither the gainers nor the losers filter.
 */
#include "model/tabs.hpp"

namespace tv::model {

bool no_filter(const SymbolRow&) { return true; }

bool gainers_filter(const SymbolRow& row) { return row.chg.has_value() && *row.chg > 0; }

bool losers_filter(const SymbolRow& row) { return row.chg.has_value() && *row.chg < 0; }

bool hod_filter(const SymbolRow& row) { return row.hodc != 0; }

}  // namespace tv::model
