/*
 * Gives each sector text a small reusable number with a use count: acquire finds or makes the
 * number and counts one use more, and release counts one fewer and, at zero, forgets the text and
 * keeps its number for the next new text.
 */
#include "model/sector_table.hpp"

namespace tv::model {

std::uint32_t SectorTable::acquire(std::string_view text) {
    auto found = ids_.find(text);
    if (found != ids_.end()) {
        ++uses_[found->second];
        return found->second;
    }
    std::uint32_t id = id_bound();
    // Freed numbers are used first, so the vectors and id_bound grow only when none is free.
    if (!free_.empty()) {
        id = free_.back();
        free_.pop_back();
    } else {
        texts_.push_back(nullptr);
        uses_.push_back(0);
    }
    auto [entry, inserted] = ids_.emplace(std::string(text), id);
    texts_[id] = &entry->first;
    uses_[id] = 1;
    return id;
}

void SectorTable::release(std::uint32_t id) {
    if (id == none || --uses_[id] != 0) return;
    ids_.erase(ids_.find(*texts_[id]));
    texts_[id] = nullptr;
    free_.push_back(id);
}

void SectorTable::clear() {
    ids_.clear();
    texts_.clear();
    uses_.clear();
    free_.clear();
}

}  // namespace tv::model
