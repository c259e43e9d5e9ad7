// The answer of YXQUERYDATABASEALL: the stored results of every candidate
// move of the game board.
#pragma once

#include <span>

#include "board/types.h"
#include "database/attached_database.h"
#include "protocol/game.h"

namespace morrow {

// For every candidate move of the game board, the result the database holds
// for the query's stones (in playing order) plus that move: a "MESSAGE
// DATABASE x y label value depth" line each, between "MESSAGE DATABASE
// REFRESH" and "MESSAGE DATABASE DONE". Nothing while the database is not
// in use.
void answerDatabaseQuery(const AttachedDatabase& database, const Game& game, std::span<const Move> queryMoves);

}  // namespace morrow
