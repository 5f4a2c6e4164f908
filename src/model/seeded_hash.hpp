#pragma once

#include <cstddef>
#include <string_view>

namespace tv::model {

// Hashes texts with a seed drawn once per process, so a feed cannot predict
// bucket collisions.
struct SeededHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const noexcept;
};

}  // namespace tv::model
