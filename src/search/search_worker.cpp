/*
 * Makes a search worker with its own aligned root position, and frees that position the way it was
 * allocated.
 */
#include "search/search_worker.h"

#include <new>

#include "search/move_ordering.h"

namespace morrow {

namespace {

constexpr std::align_val_t kPositionAlignment{64};

}  // namespace

void AlignedPositionDelete::operator()(Position* pos) const {
    // A plain delete would not pass on the alignment, so destruction and release are separate
    // steps.
    pos->~Position();
    ::operator delete(pos, kPositionAlignment);
}

OwnedPosition newOwnedPosition(int width, int height) {
    OwnedPosition pos(new (kPositionAlignment) Position());
    resetPosition(*pos, width, height);
    return pos;
}

SearchWorker::SearchWorker(unsigned workerIndex, SearchContext& sharedContext)
    : index(workerIndex), context(sharedContext), position(newOwnedPosition(kMaxBoardSize, kMaxBoardSize)) {
    clearOrderingTables(*this);
}

std::unique_ptr<SearchWorker> makeSearchWorker(unsigned index, SearchContext& context) {
    // ThreadPool casts worker 0 to MainSearchWorker unchecked, so index 0 must get that type.
    if (index == 0) return std::make_unique<MainSearchWorker>(context);
    return std::make_unique<SearchWorker>(index, context);
}

}  // namespace morrow
