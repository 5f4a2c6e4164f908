#pragma once

#include <variant>
#include <vector>

#include "model/symbol_row.hpp"

namespace tv::feed {

// One decoded feed message; the tag travels in the message under "type".
struct Snapshot {
    std::vector<model::SymbolRow> symbols;
    bool operator==(const Snapshot&) const = default;
};

struct Update {
    std::vector<model::SymbolRow> symbols;
    bool operator==(const Update&) const = default;
};

struct Ping {
    bool operator==(const Ping&) const = default;
};

using WsMessage = std::variant<Snapshot, Update, Ping>;

}  // namespace tv::feed
