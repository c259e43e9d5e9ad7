/*
 * Clears a search stack in one pass, counting plies upward from the root entry.
 */
#include "search/search_stack.h"

namespace morrow {

void initSearchStack(SearchStack& stack) {
    int ply = 0;
    for (SearchStackEntry& entry : stack.entries) {
        entry = SearchStackEntry{};
        if (&entry >= stack.root()) entry.ply = ++ply;
    }
}

}  // namespace morrow
