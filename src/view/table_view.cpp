#include "view/table_view.hpp"

#include "tui/widgets/block.hpp"

void render_table(const App&, const Rect& area, Buffer& buffer) {
    render_block(buffer, area);
}
