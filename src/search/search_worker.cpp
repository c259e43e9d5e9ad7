#include "search/search_worker.h"

#include <new>

#include "search/move_ordering.h"

namespace morrow {

namespace {

constexpr std::align_val_t kPositionAlignment{64};

}  // namespace

void AlignedPositionDelete::operator()(Position* pos) const {
    pos->~Position();
    ::operator delete(pos, kPositionAlignment);
}

OwnedPosition newOwnedPosition(int width, int height) {
    OwnedPosition pos(new (kPositionAlignment) Position());
    resetPosition(*pos, width, height);
    return pos;
}

SearchWorker::SearchWorker(unsigned workerIndex)
    : index(workerIndex), position(newOwnedPosition(kMaxBoardSize, kMaxBoardSize)) {
    clearOrderingTables(*this);
}

std::unique_ptr<SearchWorker> makeSearchWorker(unsigned index) {
    if (index == 0) return std::make_unique<MainSearchWorker>();
    return std::make_unique<SearchWorker>(index);
}

}  // namespace morrow
