#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tv::feed_tool {

// A key in the rows of a message that the client does not know and so
// ignores, with the known key it most likely stands for.
struct UnknownKey {
    std::string key;
    std::string suggestion;  // empty when no known key is near
    std::uint64_t first_row = 0;
    std::uint64_t rows = 0;  // how many rows carry it
};

// The unknown keys of the row objects of a message the client decodes, in
// the order they first appear.
std::vector<UnknownKey> unknown_row_keys(std::string_view message);

// The known row key nearest to `key`: the same but for letter case, one a
// prefix of the other, or within two edits; empty when none is that near.
std::string nearest_row_key(std::string_view key);

// What the screen shows for a row whose optional member `key` is absent:
// "the Chg% column shows \"-\"".
std::string shown_when_absent(std::string_view key);

// "row 3: Chg: unknown key; did you mean chg? (in 500 rows)"
std::string warning_text(const UnknownKey& unknown);

}  // namespace tv::feed_tool
