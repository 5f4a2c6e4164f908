#include "support/buffer_testing.hpp"

namespace tv::test_support {

std::vector<StyledRun> style_runs(const tui::Buffer& buffer, std::uint16_t y) {
    std::vector<StyledRun> runs;
    const tui::Rect& area = buffer.area();
    for (std::uint16_t x = area.x; x < area.right(); ++x) {
        const tui::Cell& cell = buffer.at(x, y);
        if (!runs.empty() && runs.back().fg == cell.fg && runs.back().bg == cell.bg && runs.back().attrs == cell.attrs) {
            runs.back().text += cell.symbol;
        } else {
            runs.push_back(StyledRun{cell.symbol, cell.fg, cell.bg, cell.attrs});
        }
    }
    return runs;
}

std::vector<StyledRun> styled_runs(const tui::Buffer& buffer, std::uint16_t y) {
    std::vector<StyledRun> out;
    for (StyledRun& run : style_runs(buffer, y)) {
        bool plain = run.fg == tui::Color{} && run.bg == tui::Color{} && run.attrs == tui::NoAttr;
        if (!plain) out.push_back(std::move(run));
    }
    return out;
}

std::ostream& operator<<(std::ostream& out, const StyledRun& run) {
    return out << "{\"" << run.text << "\" fg=" << run.fg << " bg=" << run.bg << " attrs=" << run.attrs << "}";
}

}  // namespace tv::test_support

namespace tv::tui {

std::ostream& operator<<(std::ostream& out, const Color& color) {
    switch (color.kind) {
        case Color::Kind::Default:
            return out << "default";
        case Color::Kind::Indexed:
            return out << "#" << int{color.index};
        case Color::Kind::Rgb:
            return out << "rgb(" << int{color.r} << "," << int{color.g} << "," << int{color.b} << ")";
    }
    return out;
}

}  // namespace tv::tui
