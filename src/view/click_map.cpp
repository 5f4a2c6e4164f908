/*
 * Where targets overlap, the first recorded target containing the cell wins.
 */
#include "view/click_map.hpp"

namespace tv::view {

model::MouseAction ClickMap::at(std::uint16_t x, std::uint16_t y) const {
    for (const ClickTarget& target : targets) {
        if (target.area.contains(x, y)) return target.action;
    }
    return model::OtherClick{};
}

}  // namespace tv::view
