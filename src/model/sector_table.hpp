#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/seeded_hash.hpp"

namespace tv::model {

// Small numbers for the sector texts of the stored rows, so that a pass over
// every row groups sectors by number instead of comparing texts. Each number
// counts the rows that use it; a number no row uses any more is given to the
// next new text, so the table never holds more texts than there are rows.
class SectorTable {
public:
    static constexpr std::uint32_t none = UINT32_MAX;

    // The number of `text`, made when no stored row uses it yet; one more row uses it.
    std::uint32_t acquire(std::string_view text);
    // One row fewer uses `id`; `none` is ignored.
    void release(std::uint32_t id);
    void clear();

    std::string_view text(std::uint32_t id) const { return *texts_[id]; }
    // Every number in use is below this.
    std::uint32_t id_bound() const { return static_cast<std::uint32_t>(texts_.size()); }
    // Rows using each number, for checks.
    std::uint64_t uses(std::uint32_t id) const { return uses_[id]; }

private:
    // The map owns the texts; its nodes never move, so `texts_` may point at them.
    std::unordered_map<std::string, std::uint32_t, SeededHash, std::equal_to<>> ids_;
    std::vector<const std::string*> texts_;
    std::vector<std::uint64_t> uses_;
    std::vector<std::uint32_t> free_;
};

}  // namespace tv::model
