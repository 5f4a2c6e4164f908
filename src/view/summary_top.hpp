#pragma once

#include <array>
#include <cstddef>
#include <span>

namespace tv::view {

// The `N` items with the largest keys among those offered, largest first,
// without sorting everything offered. An item goes behind every kept item with
// an equal key, so ties keep the order in which they were offered.
template <typename T, std::size_t N>
class TopList {
public:
    // Whether an item with `item_key` would enter: the list has room, or the
    // key beats the last kept one (a tie stays out).
    template <typename KeyValue, typename Key>
    bool admits(const KeyValue& item_key, Key key) const {
        return size_ < N || key(items_[N - 1]) < item_key;
    }

    template <typename Key>
    void offer(const T& item, Key key) {
        auto item_key = key(item);
        if (!admits(item_key, key)) return;
        std::size_t at = size_;
        while (at > 0 && key(items_[at - 1]) < item_key) --at;
        if (at == N) return;
        std::size_t last = size_ < N ? size_ : N - 1;
        for (std::size_t i = last; i > at; --i) items_[i] = items_[i - 1];
        items_[at] = item;
        if (size_ < N) ++size_;
    }

    std::span<const T> items() const { return {items_.data(), size_}; }

private:
    std::array<T, N> items_{};
    std::size_t size_ = 0;
};

}  // namespace tv::view
