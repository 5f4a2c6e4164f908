#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "model/app.hpp"
#include "model/column_sort.hpp"

namespace tv::model {

// What the mouse asked of the view, once the shell has found what lay under
// the pointer on the frame the user saw.

// One notch of the wheel.
struct WheelNotch {
    bool down = false;
    bool operator==(const WheelNotch&) const = default;
};

// A click on the caption of tab `tab` (an index of TABS).
struct TabClick {
    std::uint64_t tab = 0;
    bool operator==(const TabClick&) const = default;
};

// A click on the listed row of symbol `sym`.
struct RowClick {
    std::string sym;
    bool operator==(const RowClick&) const = default;
};

// A click on the header of the column that shows `column`.
struct HeaderClick {
    SortColumn column = SortColumn::Sym;
    bool operator==(const HeaderClick&) const = default;
};

// A click on anything else: a border, the gap between two headers, the summary.
struct OtherClick {
    bool operator==(const OtherClick&) const = default;
};

using MouseAction = std::variant<WheelNotch, TabClick, RowClick, HeaderClick, OtherClick>;

// Rows one notch of the wheel moves the table by.
inline constexpr std::uint64_t wheel_notch_rows = 3;

// Applies one mouse action to the view state. A notch scrolls as the arrow
// keys do, by wheel_notch_rows and within the same bounds (`visible_rows` is
// the page size); a tab click switches tabs as its key does, back to the
// tab's own order; a row click shows that row's details; a header click
// sorts the list by its column from the top (a second one reverses the
// order), and the details stay; any other click closes them. Search mode and
// the search text stay as they are. Call with the state mutex held.
void handle_mouse(const MouseAction& action, App& app, std::uint64_t visible_rows);

}  // namespace tv::model
