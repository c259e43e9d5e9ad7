// The principal-variation alpha-beta search below the root loop.
#pragma once

#include "board/position.h"
#include "board/types.h"
#include "search/search_stack.h"

namespace morrow {

struct SearchWorker;

// Pv: the window may still hold the exact score (the root, and the first or
// improving moves of Pv nodes). NonPv: a null window.
enum class NodeKind { NonPv = 0, Pv = 1 };

// Searches the worker's position to depth (at least 1) within (alpha, beta). ss is the node's stack entry; the root
// is the Pv node whose previous entry has ply 0. verifying marks the searches
// that test a pass or a singular move: they take no static cut-off and make
// no pass. Returns 0 at once when the context's stop flag is set; callers
// discard such values.
template <NodeKind Kind>
Value alphaBeta(SearchWorker& worker, SearchStackEntry* ss, Value alpha, Value beta, int depth, bool verifying);

extern template Value alphaBeta<NodeKind::NonPv>(SearchWorker&, SearchStackEntry*, Value, Value, int, bool);
extern template Value alphaBeta<NodeKind::Pv>(SearchWorker&, SearchStackEntry*, Value, Value, int, bool);

}  // namespace morrow
