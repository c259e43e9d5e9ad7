// The stored results of the positions a list of candidate moves reaches from
// one game: what the manager's query of all candidates shows.
#pragma once

#include <span>
#include <vector>

#include "board/types.h"
#include "database/database_record.h"
#include "database/position_database.h"

namespace morrow {

struct CandidateResult {
    Square square;
    DatabaseResult result;
};

// For each candidate in order: the record of the position of `moves` (in
// playing order) followed by the candidate on a width x height board, when
// its depth is not 0, looked up under `rule`. A move list too long for a key
// matches no record.
std::vector<CandidateResult> storedCandidateResults(const PositionDatabase& database, std::span<const Move> moves,
                                                    std::span<const Move> candidates, int width, int height,
                                                    Rule rule);

}  // namespace morrow
