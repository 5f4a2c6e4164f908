#pragma once

#include <cstddef>
#include <cstdint>

namespace tv::base {

// Asks for the memory `bytes_ahead` past `at` to be brought into the caches,
// for a pass that streams through an array left cold since the last frame:
// the hardware's own fetching ahead stops at every page and runs too short
// a distance for memory that far away. Past the end of the array it touches
// nothing (a prefetch never faults); the address is computed as a number, as
// no pointer may point there.
[[gnu::always_inline]] inline void prefetch_ahead(const void* at, std::size_t bytes_ahead) {
    // NOLINTBEGIN(performance-no-int-to-ptr): deliberate, as said above
    __builtin_prefetch(reinterpret_cast<const void*>(reinterpret_cast<std::uintptr_t>(at) + bytes_ahead));
    // NOLINTEND(performance-no-int-to-ptr)
}

}  // namespace tv::base
