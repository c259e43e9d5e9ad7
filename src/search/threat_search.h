// The search below the alpha-beta horizon: standPat values a position reached
// by a quiet move; forcedReply answers a threat with the defences only, a
// defence that threatens in turn being answered the same way.
#pragma once

#include "board/position.h"
#include "board/types.h"
#include "search/search_stack.h"

namespace morrow {

struct SearchWorker;

// Each search runs on the worker's own position.

// Leaf value against beta: the table, the quick win test, else the static
// evaluation (depth only selects table entries). The position may hold a
// pending key-only move; it is completed after the table probe.
Value standPat(SearchWorker& worker, SearchStackEntry* ss, Value beta, int depth);
// As standPat inside the principal variation: writes an empty PV, takes no
// table cut-off and records the selective depth.
Value standPatPv(SearchWorker& worker, SearchStackEntry* ss, Value beta, int depth);

// The side to move answers a threat: only its defences are tried.
Value forcedReply(SearchWorker& worker, SearchStackEntry* ss, Value alpha, Value beta, int depth);
// As forcedReply inside the principal variation, writing the PV.
Value forcedReplyPv(SearchWorker& worker, SearchStackEntry* ss, Value alpha, Value beta, int depth);

}  // namespace morrow
