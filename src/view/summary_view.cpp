#include "view/summary_view.hpp"

#include "tui/widgets/block.hpp"

void render_summary(const App&, const Rect& area, Buffer& buffer) {
    render_block(buffer, area, " Korvelle Scanner ");
}
