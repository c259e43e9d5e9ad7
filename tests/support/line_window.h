// Line windows written as text for table-driven tests: 11 characters from
// window cell 0 to 10, '.' empty, 'x' X, 'o' O, '#' wall.
#pragma once

#include <string_view>

#include "board/pattern_table.h"

namespace morrow::test {

inline Window windowFromText(std::string_view text) {
    Window w = 0;
    for (int k = 0; k < kWindowCells && k < static_cast<int>(text.size()); ++k) {
        const Color c = text[k] == 'x' ? Color::X : text[k] == 'o' ? Color::O : text[k] == '#' ? Color::Wall : Color::Empty;
        w = withWindowCell(w, k, c);
    }
    return w;
}

}  // namespace morrow::test
