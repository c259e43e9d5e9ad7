#include "board/position.h"

#include <cstddef>
#include <cstring>

namespace morrow {

namespace {

// Rows of the neighbourhood a stone marks, from column x - 3 to x + 3; bit k
// stands for row y + k - 3. Every square within two cells, and the squares
// three cells away along the eight line directions.
constexpr std::uint32_t kNearPattern[7] = {73, 62, 62, 119, 62, 62, 73};

constexpr std::size_t kCopiedBlockBytes = offsetof(PlyState, key);

void copyListsAndBlock(PlyState& to, const PlyState& from) {
    std::memcpy(&to, &from, kCopiedBlockBytes);
    for (int side : {0, 1}) {
        const ThreatList& src = from.threats[side];
        ThreatList& dst = to.threats[side];
        dst.count = src.count;
        std::memcpy(dst.entries, src.entries, src.count * sizeof(Move));
    }
}

// Puts a stone of the move's colour on its square and updates the state the
// move has just pushed.
void applyMove(Position& pos, Move move) {
    PlyState& state = currentState(pos);
    const Square sq = moveSquare(move);
    const int x = squareX(sq);
    const int y = squareY(sq);

    pos.moveHistory[pos.stoneCount++] = move & kPlainMoveMask;
    pos.boardCells[sq] = moveColorBits(move) == kColorBitsX ? kColorBitsX : kColorBitsO;
    pos.emptyRows[x] &= ~(1u << y);

    for (int r = 0; r < 7; ++r) state.nearMask[x + r] |= kNearPattern[r] << y;
    state.pendingMove = 0;
}

}  // namespace

void rebuildPatternState(Position& pos) {
    pos.stoneCount = 0;
    pos.xToMove = 1;
    pos.nodeCount = 0;
    pos.evalBias = nullptr;
    pos.blackColor = kColorBitsX;
    pos.current = 0;
    std::memset(&pos.states[0], 0, sizeof(PlyState));
    std::memset(pos.cellClass, 0, sizeof pos.cellClass);
    std::memset(pos.boardCells, 0, sizeof pos.boardCells);
    std::memset(pos.emptyRows, 0, sizeof pos.emptyRows);
    for (std::uint32_t x = 0; x < pos.width; ++x) pos.emptyRows[x] = (1u << pos.height) - 1;
}

void rebuildFromSavedBoard(Position& pos, bool exchangeColours) {
    const std::uint8_t xToMove = pos.xToMove;
    rebuildPatternState(pos);
    for (std::uint32_t x = 0; x < pos.width; ++x)
        for (std::uint32_t y = 0; y < pos.height; ++y) {
            const Square sq = makeSquare(static_cast<int>(x), static_cast<int>(y));
            const std::uint32_t cell = pos.savedBoard[sq];
            if (cell == 0) continue;
            const bool asX = (cell == kColorBitsX) != exchangeColours;
            makeMove(pos, static_cast<Move>(sq) | (asX ? kColorBitsX : kColorBitsO));
        }
    pos.xToMove = xToMove ^ 1;
}

std::vector<Move> setupFromDiagram(Position& pos, std::string_view text, std::uint32_t blackColorValue) {
    pos.blackColor = blackColorValue;
    std::vector<Move> marked;
    const int n = static_cast<int>(pos.width);
    for (int x = 0; x < n; ++x)
        for (int y = 0; y < n; ++y) {
            const Square sq = makeSquare(x, y);
            const std::size_t at = static_cast<std::size_t>(2 * (y * n + x) + 1);
            switch (at < text.size() ? text[at] : '.') {
                case 'X': makeMove(pos, static_cast<Move>(sq) | kColorBitsX); break;
                case 'O': makeMove(pos, static_cast<Move>(sq) | kColorBitsO); break;
                case '!': marked.push_back(static_cast<Move>(sq) | kColorBitsX); break;
                case '?': marked.push_back(static_cast<Move>(sq) | kColorBitsO); break;
                default: break;
            }
        }
    pos.xToMove = 1;
    return marked;
}

void resetPosition(Position& pos, int width, int height) {
    for (PlyState& state : pos.states) {
        state.threats[sideIndex(Color::X)].count = 0;
        state.threats[sideIndex(Color::O)].count = 0;
    }
    pos.width = static_cast<std::uint32_t>(width);
    pos.height = static_cast<std::uint32_t>(height);
    pos.chosenMove = kNoMove;
    pos.xToMove = 1;
    pos.extendedProtocol = 0;
    pos.blackColor = kColorBitsWall;
    pos.stoneCount = 0;
    pos.savedStoneCount = 0;
    rebuildPatternState(pos);
}

void copyPosition(Position& target, const Position& source, SearchThread* evalBias) {
    resetPosition(target, static_cast<int>(source.width), static_cast<int>(source.height));
    target.blackColor = source.blackColor;
    std::memcpy(currentState(target).nearMask, currentState(source).nearMask, sizeof(PlyState::nearMask));
    for (std::uint64_t i = 0; i < source.stoneCount; ++i) makeMove(target, source.moveHistory[i]);
    target.extendedProtocol = source.extendedProtocol;
    target.xToMove = source.xToMove;
    target.evalBias = evalBias;
    PlyState& root = currentState(target);
    if (target.xToMove == 0) root.key ^= SideKey;
    root.evalSum = 0;
}

void makeMove(Position& pos, Move move) {
    ++pos.nodeCount;
    const PlyState& previous = currentState(pos);
    PlyState& state = pos.states[++pos.current];
    copyListsAndBlock(state, previous);
    state.key = previous.key ^ stoneKey(move);
    applyMove(pos, move);
    pos.xToMove = moveColorBits(move) == kColorBitsX ? 0 : 1;
}

void undoMove(Position& pos, Square sq) {
    pos.xToMove ^= 1;
    if (currentState(pos).pendingMove != 0) {
        --pos.current;
        return;
    }
    sq = moveSquare(static_cast<Move>(sq));
    pos.boardCells[sq] = 0;
    pos.emptyRows[squareX(sq)] |= 1u << squareY(sq);
    --pos.stoneCount;
    --pos.current;
}

void makeNullMove(Position& pos) {
    const PlyState& previous = currentState(pos);
    PlyState& state = pos.states[++pos.current];
    copyListsAndBlock(state, previous);
    state.key = previous.key ^ SideKey;
    state.pendingMove = 0;
    pos.xToMove ^= 1;
}

void undoNullMove(Position& pos) {
    --pos.current;
    pos.xToMove ^= 1;
}

void makeMoveKeyOnly(Position& pos, Move move) {
    const std::uint64_t key = currentState(pos).key ^ stoneKey(move);
    ++pos.nodeCount;
    PlyState& state = pos.states[++pos.current];
    state.key = key;
    state.pendingMove = move;
    pos.xToMove ^= 1;
}

void completePendingMove(Position& pos) {
    PlyState& state = currentState(pos);
    const Move move = state.pendingMove;
    if ((move & kPlainMoveMask) == 0) return;
    copyListsAndBlock(state, pos.states[pos.current - 1]);
    applyMove(pos, move);
}

}  // namespace morrow
