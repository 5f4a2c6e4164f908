#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>

#include "model/symbol_row.hpp"

// Hashes symbol texts with a seed drawn once per process, so a feed cannot
// predict bucket collisions and the iteration order differs from run to run.
struct SeededHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const noexcept;
};

using RowMap = std::unordered_map<std::string, SymbolRow, SeededHash, std::equal_to<>>;
