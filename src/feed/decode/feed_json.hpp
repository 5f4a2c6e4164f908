#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "model/symbol_row.hpp"

namespace tv::feed {

// How a row writes the optional members it lacks: as null, or not at all.
enum class AbsentStyle { null, omit };

// Appends one row object with its keys in the order of the decoder's row
// table. Floating members that are not finite, which JSON cannot carry, are
// written as absent (required ones as 0).
void append_row_json(std::string& out, const model::SymbolRow& row, AbsentStyle absent);

// Appends a JSON string literal with the escapes JSON requires.
void append_json_string(std::string& out, std::string_view text);

// {"type":"snapshot","symbols":[ and the matching close; the rows go between,
// separated by commas.
void begin_rows_message(std::string& out, std::string_view type);
void end_rows_message(std::string& out);

inline constexpr std::string_view ping_json = R"({"type":"ping"})";

}  // namespace tv::feed
