// What a search tells whoever started it. The protocol's controller listens
// to the searches it starts and turns what they find into output lines and
// its move; the benchmark and the swap2 line searches start searches that
// tell nobody.
#pragma once

#include "board/types.h"

namespace morrow {

struct MainSearchWorker;
struct SearchWorker;

class SearchListener {
public:
    virtual ~SearchListener() = default;

    // The main worker has finished an iteration; alpha and beta are the
    // window of the line it searched last. Runs on the main search thread.
    virtual void iterationFinished(const MainSearchWorker& main, Value alpha, Value beta) = 0;

    // The search has ended and its result is chosen: the first root move of
    // chosen, whose variation holds the expected reply as its second move
    // when there is one. Runs on the main search thread, which stays busy
    // until it returns.
    virtual void searchFinished(MainSearchWorker& main, SearchWorker& chosen) = 0;
};

}  // namespace morrow
