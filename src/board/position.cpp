#include "board/position.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>

#include "board/board_tables.h"
#include "board/evaluation_weights.h"
#include "board/forbidden_points.h"

namespace morrow {

namespace {

// Rows of the neighbourhood a stone marks, from column x - 3 to x + 3; bit k
// stands for row y + k - 3. Every square within two cells, and the squares
// three cells away along the eight line directions.
constexpr std::uint32_t kNearPattern[7] = {73, 62, 62, 119, 62, 62, 73};

// Marks the neighbourhood of a stone on (x, y): columns x - 3 .. x as one
// vector and x .. x + 3 as another (column x in both, which OR leaves alike).
inline void markNear(PlyState& state, int x, int y) {
    static constexpr std::uint32_t kFirst[4] = {kNearPattern[0], kNearPattern[1], kNearPattern[2], kNearPattern[3]};
    static constexpr std::uint32_t kLast[4] = {kNearPattern[3], kNearPattern[4], kNearPattern[5], kNearPattern[6]};
    const __m128i shift = _mm_cvtsi32_si128(y);
    auto* first = reinterpret_cast<__m128i*>(state.nearMask + x);
    auto* last = reinterpret_cast<__m128i*>(state.nearMask + x + 3);
    const __m128i firstRows = _mm_or_si128(_mm_loadu_si128(first),
                                           _mm_sll_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(kFirst)), shift));
    const __m128i lastRows = _mm_or_si128(_mm_loadu_si128(last),
                                          _mm_sll_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(kLast)), shift));
    _mm_storeu_si128(first, firstRows);
    _mm_storeu_si128(last, lastRows);
}

// The block a new state copies from the one before: from nearMask up to key.
// The network's pooled sum before it is written by the network's update.
constexpr std::size_t kCopiedBlockStart = offsetof(PlyState, nearMask);
constexpr std::size_t kCopiedBlockBytes = offsetof(PlyState, key) - kCopiedBlockStart;

// Line code of an empty line of n cells: five walls on either side.
constexpr std::uint64_t emptyLineCode(std::uint32_t n) { return (std::uint64_t{0x3FF} << (2 * n + 10)) | 0x3FF; }

constexpr std::uint16_t kEntryInfoBits = 0x1FFF;  // key cells and group
// Codes from SplitOpenThree up get a threat-list entry.
constexpr int kLastUnlistedCode = Overline;

// Classes that mean a four (or a five) is on the board for that colour.
constexpr bool isFourClass(int c) {
    return c == ClassFour || c == ClassFourPlus || c == ClassFourThree || c == ClassWinningFour || c == ClassFive;
}

inline Window windowOf(std::uint64_t lineCode, int i) { return static_cast<Window>(lineCode >> (2 * i)) & kWindowMask; }
inline Window windowOf(const LineRecord& line, int i) { return windowOf(line.code, i); }

// Threat lists are copied in blocks of sixteen entries (the capacity is a
// multiple of sixteen); entries past the count carry no meaning.
constexpr std::uint64_t kListCopyBlock = 16;

inline void copyListsAndBlock(PlyState& to, const PlyState& from) {
    std::memcpy(reinterpret_cast<unsigned char*>(&to) + kCopiedBlockStart,
                reinterpret_cast<const unsigned char*>(&from) + kCopiedBlockStart, kCopiedBlockBytes);
    for (int side : {0, 1}) {
        const ThreatList& src = from.threats[side];
        ThreatList& dst = to.threats[side];
        dst.count = src.count;
        for (std::uint64_t k = 0; k < src.count; k += kListCopyBlock)
            std::memcpy(dst.entries + k, src.entries + k, kListCopyBlock * sizeof(Move));
    }
}

inline Move threatEntry(Move cellMove, std::uint16_t info) {
    return cellMove | (static_cast<Move>(info & kEntryInfoBits) << kMoveKeyCellShift);
}

// Both colours' codes of an entry: X in the low byte, O in the high byte.
inline std::uint32_t codePair(const PatternEntry& e) {
    std::uint16_t pair;
    std::memcpy(&pair, e.code, sizeof pair);  // little-endian: code[0] is the low byte
    return pair;
}

// Non-zero when a code of either colour earns a threat-list entry. Codes
// never exceed 13, so adding 123 to a byte sets its top bit exactly when the
// code is above Overline, without a carry into the other byte.
static_assert(kPatternCodeCount <= 16, "a pattern code fits a nibble");
constexpr std::uint32_t kListedCodeBias = 0x8080 - 0x0101 * (kLastUnlistedCode + 1);
inline std::uint32_t listedCodes(std::uint32_t pair) { return (pair + kListedCodeBias) & 0x8080; }

// Class index (X's cell-class table index in the low half, O's in the high
// half) of a square from its four slots: the low nibble of each code byte
// is that colour's nibble of the index.
inline std::uint32_t classIndexOf(const PatternEntry (&slots)[kDirectionCount]) {
    std::uint64_t w[kDirectionCount];
    std::memcpy(w, slots, sizeof w);
    const std::uint32_t low = static_cast<std::uint32_t>((w[0] & 0x0F0F) | ((w[1] & 0x0F0F) << 4));
    const std::uint32_t high = static_cast<std::uint32_t>((w[2] & 0x0F0F) | ((w[3] & 0x0F0F) << 4));
    const std::uint32_t xIndex = (low & 0xFF) | ((high & 0xFF) << 8);
    const std::uint32_t oIndex = (low >> 8) | (high & 0xFF00);
    return xIndex | (oIndex << 16);
}

// A code pair (X low byte, O high byte) as the two colours' nibbles of a
// class index in direction 0.
inline std::uint32_t indexNibbles(std::uint32_t pair) { return (pair & 0xFF) | ((pair & 0xFF00) << 8); }

// Class word (X class low byte, O class high byte) of a class index.
inline std::uint16_t classWord(std::uint32_t index) {
    return static_cast<std::uint16_t>(lookupCellClass(index & 0xFFFF) | (lookupCellClass(index >> 16) << 8));
}

// Brings both threat lists in step with a cell whose slot changes from old
// to fresh.
void relistCell(PlyState& state, const LineCell& cell, const PatternEntry& old, const PatternEntry& fresh) {
    const Move cellMoves[2] = {cell.xMove, cell.oMove};
    for (int side : {0, 1}) {
        if (old.code[side] > kLastUnlistedCode) removeThreat(state.threats[side], cellMoves[side]);
        if (fresh.code[side] > kLastUnlistedCode)
            appendThreat(state.threats[side], threatEntry(cellMoves[side], fresh.info[side]));
    }
}

// Stores the new classes of a square whose codes changed and moves it
// between the class counters.
inline void reclassify(Position& pos, PlyState& state, Square sq, std::uint16_t before, std::uint16_t after) {
    pos.cellClass[sq] = after;
    --state.classCount[sideIndex(Color::X)][before & 0xFF];
    ++state.classCount[sideIndex(Color::X)][after & 0xFF];
    --state.classCount[sideIndex(Color::O)][before >> 8];
    ++state.classCount[sideIndex(Color::O)][after >> 8];
}

// Classifies cell i of a line of direction d, which has just received a
// stone, from its looked-up entry and update mask; refreshes the neighbours
// the mask names, records them and brings their classes up to date (a
// neighbour changes in this line only, so its class is final at once).
inline void placeInLine(Position& pos, PlyState& state, const LineRecord& line, int i, int d,
                        const PatternEntry& placed, std::uint16_t mask, std::uint32_t& changedCount) {
    // The stone's square leaves both lists (an occupied square is never listed,
    // not even as part of a five).
    PatternEntry& own = pos.patternSlots[moveSquare(line.cells[i].xMove)][d];
    if (listedCodes(codePair(own)) != 0)
        for (int side : {0, 1})
            if (own.code[side] > kLastUnlistedCode)
                removeThreat(state.threats[side], side == 0 ? line.cells[i].xMove : line.cells[i].oMove);
    own = placed;

    // All table reads first, so that they can overlap.
    const std::uint64_t code = line.code;
    int cells[kWindowCells];
    PatternEntry fresh[kWindowCells];
    int n = 0;
    for (std::uint32_t bits = mask; bits != 0; bits &= bits - 1, ++n) {
        cells[n] = i + __builtin_ctz(bits) - kWindowCentre;
        fresh[n] = shapesOf(readViews(*pos.patternTables, windowOf(code, cells[n])));
    }
    std::uint32_t count = changedCount;
    for (int k = 0; k < n; ++k) {
        const LineCell& cell = line.cells[cells[k]];
        const Square sq = moveSquare(cell.xMove);
        PatternEntry& slot = pos.patternSlots[sq][d];
        const PatternEntry old = slot;
        const std::uint32_t before = codePair(old);
        const std::uint32_t after = codePair(fresh[k]);
        const std::uint16_t classes = pos.cellClass[sq];
        const std::uint32_t index = pos.classIndex[sq];
        state.changed[count++] = {old, index, classes, static_cast<std::uint16_t>(sq * kDirectionCount + d)};
        slot = fresh[k];
        if (listedCodes(before) | listedCodes(after)) relistCell(state, cell, old, fresh[k]);
        // Classes depend on the codes alone: the index changes in this
        // direction's nibbles only.
        if (before != after) {
            const std::uint32_t newIndex = index ^ (indexNibbles(before ^ after) << (4 * d));
            pos.classIndex[sq] = newIndex;
            reclassify(pos, state, sq, classes, classWord(newIndex));
        }
    }
    changedCount = count;
}

inline std::uint8_t anyFour(const std::uint16_t (&counts)[kCellClassCount]) {
    std::uint32_t any = 0;
    for (int c = 0; c < kCellClassCount; ++c)
        if (isFourClass(c)) any |= counts[c];
    return any != 0;
}

// What a stone of either colour adds to the sides of a window that holds it
// in cell k: [X 0, O 1][k]. The window's square lies before the stone for k
// below the centre, which puts the stone on the window's right side, and
// after it above the centre, on its left side.
constexpr auto kSideChanges = [] {
    std::array<std::array<WindowSides, kWindowCells>, 2> changes{};
    for (int k = 0; k < kWindowCells; ++k) {
        if (k == kWindowCentre) continue;
        const int side = k > kWindowCentre ? 0 : 1, distance = k > kWindowCentre ? k - kWindowCentre : kWindowCentre - k;
        changes[0][k] = sideChangeOf(Color::X, side, distance);
        changes[1][k] = sideChangeOf(Color::O, side, distance);
    }
    return changes;
}();

// Bit 2k of a window: its cell k is empty (both bits of the cell clear).
inline std::uint32_t emptyCellBits(Window w) { return ~(w | w >> 1) & 0x155555u; }

// The network follows a stone of colour c put on sq: for every line through
// it, the empty squares within five cells change their window in that line,
// which the state records for the undo; its pooled sum follows from the
// state before. The lines already hold the stone.
void placeInNetwork(Position& pos, PlyState& state, Square sq, Color c) {
    const auto& added = kSideChanges[c == Color::X ? 0 : 1];
    ShapeChange* changes = state.networkChanges;
    int count = 0;
    for (int d = 0; d < kDirectionCount; ++d) {
        const LineRef ref = pos.squareLines[sq][d];
        const int i = ref.position;
        const std::uint64_t before = pos.lines[ref.line].code & ~(std::uint64_t{3} << (2 * (i + kWindowCentre)));
        // The empty cells of the stone's window but its own; walls beyond the
        // line's ends are not empty.
        for (std::uint32_t cells = emptyCellBits(windowOf(before, i)) & ~(1u << (2 * kWindowCentre)); cells != 0;
             cells &= cells - 1) {
            const int k = __builtin_ctz(cells) >> 1;
            const WindowSides was = windowSidesOf(windowOf(before, i + k - kWindowCentre));
            changes[count++] = shapeChangeOf(was, was + added[k],
                                             static_cast<std::uint32_t>(sq + (k - kWindowCentre) * kDirectionStep[d]));
        }
    }
    state.networkChangeCount = static_cast<std::uint32_t>(count);
    pos.network->kernels->place(*pos.network, pos.squareVectors, changes, count, sq, pos.states[pos.current - 1].pooled,
                                state.pooled);
}

// The make of a move comes in two kinds: Network when a network evaluates
// the position and follows the stone, not when the hand-written evaluation
// does, which leaves the network's update out altogether.

// Puts a stone of the move's colour on its square and brings the state the
// move has pushed up to date.
template <bool Network>
void applyMoveOf(Position& pos, Move move) {
    PlyState& state = currentState(pos);
    const Square sq = moveSquare(move);
    const int x = squareX(sq);
    const int y = squareY(sq);
    const Color c = moveColorBits(move) == kColorBitsX ? Color::X : Color::O;

    pos.moveHistory[pos.stoneCount++] = move & kPlainMoveMask;
    pos.boardCells[sq] = makeMoveWord(0, c);
    pos.emptyRows[x] &= ~(1u << y);

    std::memcpy(state.savedOwnSlots, pos.patternSlots[sq], sizeof state.savedOwnSlots);
    // The stone goes into all four lines before any table read, so that the
    // reads of the four windows can overlap.
    const LineRef* refs = pos.squareLines[sq];
    Window windows[kDirectionCount];
    for (int d = 0; d < kDirectionCount; ++d) {
        LineRecord& line = pos.lines[refs[d].line];
        line.code |= static_cast<std::uint64_t>(c) << (2 * (refs[d].position + kWindowCentre));
        windows[d] = windowOf(line, refs[d].position);
    }
    PatternEntry placed[kDirectionCount];
    std::uint16_t masks[kDirectionCount];
    int weight = 0;
    const PatternTables& tables = *pos.patternTables;
    for (int d = 0; d < kDirectionCount; ++d) {
        const WindowViewEntries views = readViews(tables, windows[d]);
        placed[d] = shapesOf(views);
        masks[d] = updateMaskOf(views, c);
        weight += lookupWeight(tables, windows[d], c);
    }
    std::uint32_t changedCount = 0;
    for (int d = 0; d < kDirectionCount; ++d)
        placeInLine(pos, state, pos.lines[refs[d].line], refs[d].position, d, placed[d], masks[d], changedCount);
    state.changedCount = changedCount;
    if constexpr (Network) placeInNetwork(pos, state, sq, c);
    state.savedOwnClasses = pos.cellClass[sq];
    state.savedOwnClassIndex = pos.classIndex[sq];
    const std::uint32_t ownIndex = classIndexOf(placed);
    pos.classIndex[sq] = ownIndex;
    reclassify(pos, state, sq, pos.cellClass[sq], classWord(ownIndex));

    const int gain = kSquareBonusWeight * pos.squareBonus[sq] + kPositionalWeight * weight;
    state.evalSum += c == Color::X ? gain : -gain;

    state.hasFour[sideIndex(Color::X)] = anyFour(state.classCount[sideIndex(Color::X)]);
    state.hasFour[sideIndex(Color::O)] = anyFour(state.classCount[sideIndex(Color::O)]);

    markNear(state, x, y);
    state.pendingMove = 0;

    if (pos.rule == Rule::Renju) refreshForbiddenPoints(pos);
}

inline void applyMove(Position& pos, Move move) {
    if (pos.network) applyMoveOf<true>(pos, move);
    else applyMoveOf<false>(pos, move);
}

// --- Line layout for a width x height board ---

struct LinePlace {
    int line;      // index within the family
    int position;  // cell index along the line
};

LinePlace linePlace(int d, int x, int y, int height) {
    switch (d) {
        case Horizontal: return {y, x};
        case Vertical: return {x, y};
        case AntiDiagonal: {
            const int s = x + y;
            return {s, s < height ? x : height - 1 - y};
        }
        default: {
            const int t = x - y + height - 1;
            return {t, t < height ? x : y};
        }
    }
}

LineRef familyRef(int d, int line, int position) {
    return {static_cast<std::uint8_t>(kLineFamilyStart[d] + line), static_cast<std::uint8_t>(position)};
}

int familySize(int d, int width, int height) {
    switch (d) {
        case Horizontal: return height;
        case Vertical: return width;
        default: return width + height - 1;
    }
}

bool onBoard(int x, int y, int width, int height) { return x >= 0 && y >= 0 && x < width && y < height; }

// Number of the eight five-cell spans through (x, y) (four cells behind and
// one ahead, or one behind and four ahead, in each direction) that fit on the board.
int fittingSpans(int x, int y, int width, int height) {
    static constexpr int kUnit[4][2] = {{1, 0}, {0, 1}, {1, 1}, {1, -1}};
    int count = 0;
    for (const auto& u : kUnit)
        for (int back : {4, 1}) {
            const int ahead = 5 - back;
            count += onBoard(x - back * u[0], y - back * u[1], width, height) &&
                     onBoard(x + ahead * u[0], y + ahead * u[1], width, height);
        }
    return count;
}

void computeSquareBonus(Position& pos) {
    const int width = static_cast<int>(pos.width);
    const int height = static_cast<int>(pos.height);
    int spans[kMaxBoardSize][kMaxBoardSize];
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y) spans[x][y] = fittingSpans(x, y, width, height);

    std::memset(pos.squareBonus, 0, sizeof pos.squareBonus);
    int total = 0;
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y) {
            int raw = 0;
            for (int nx = x - 3; nx <= x + 3; ++nx)
                for (int ny = y - 3; ny <= y + 3; ++ny)
                    if (onBoard(nx, ny, width, height)) raw += spans[nx][ny];
            pos.squareBonus[makeSquare(x, y)] = 4 * raw;
            total += 4 * raw;
        }
    const int mean = total / (width * height);
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y) pos.squareBonus[makeSquare(x, y)] -= mean;
}

// The network's shape ids of the square's four windows, from the lines.
SquareShapes shapesOf(const Position& pos, Square sq) {
    SquareShapes shapes;
    for (int d = 0; d < kDirectionCount; ++d) {
        const LineRef ref = pos.squareLines[sq][d];
        const ShapeIds ids = shapeIdsOf(windowSidesOf(windowOf(pos.lines[ref.line], ref.position)));
        shapes.own[d] = ids.own;
        shapes.swapped[d] = ids.swapped;
    }
    return shapes;
}

// The network's vector of every square and the pooled sum of the top state,
// from the lines.
void refreshNetwork(Position& pos) {
    const NetworkWeights& weights = *pos.network;
    const int channels = weights.channels();
    std::memset(pos.squareVectors, 0, sizeof pos.squareVectors);
    std::int32_t* pooled = currentState(pos).pooled;
    std::memset(pooled, 0, sizeof currentState(pos).pooled);
    for (std::uint32_t x = 0; x < pos.width; ++x)
        for (std::uint32_t y = 0; y < pos.height; ++y) {
            const Square sq = makeSquare(static_cast<int>(x), static_cast<int>(y));
            std::int16_t* u = pos.squareVectors[sq].values;
            const SquareShapes shapes = shapesOf(pos, sq);
            for (int d = 0; d < kDirectionCount; ++d) {
                const std::int16_t* halves[2] = {weights.shapeRow(shapes.own[d]), weights.shapeRow(shapes.swapped[d])};
                for (int c = 0; c < channels; ++c)
                    u[c] = static_cast<std::int16_t>(u[c] + halves[c / weights.halfWidth][c % weights.halfWidth]);
            }
            if (isEmptySquare(pos, sq))
                for (int c = 0; c < channels; ++c) pooled[c] += std::clamp<int>(u[c], 0, weights.quantum);
        }
}

// The network the position keeps for its rule and what it serves, from the
// owner's choice.
void chooseNetworkRoles(Position& pos) {
    const NetworkUse& use = pos.chosenNetwork;
    const NetworkWeights* served = networkFor(use.weights, pos.rule);
    pos.network = use.value ? served : nullptr;
    pos.policyNetwork = use.policy && served && served->hasPolicy() ? served : nullptr;
}

void recountClasses(Position& pos) {
    PlyState& state = currentState(pos);
    std::memset(state.classCount, 0, sizeof state.classCount);
    for (std::uint32_t x = 0; x < pos.width; ++x)
        for (std::uint32_t y = 0; y < pos.height; ++y) {
            const Square sq = makeSquare(static_cast<int>(x), static_cast<int>(y));
            pos.classIndex[sq] = classIndexOf(pos.patternSlots[sq]);
            const std::uint16_t word = classWord(pos.classIndex[sq]);
            pos.cellClass[sq] = word;
            ++state.classCount[sideIndex(Color::X)][word & 0xFF];
            ++state.classCount[sideIndex(Color::O)][word >> 8];
        }
}

}  // namespace

void rebuildPatternState(Position& pos) {
    const int width = static_cast<int>(pos.width);
    const int height = static_cast<int>(pos.height);

    pos.stoneCount = 0;
    pos.xToMove = 1;
    pos.nodeCount.store(0, std::memory_order_relaxed);
    pos.evaluationBias = 0;
    pos.blackColor = kColorBitsX;
    pos.patternTables = &patternTablesFor(pos.rule, Color::X);
    chooseNetworkRoles(pos);
    pos.current = 0;
    std::memset(&pos.states[0], 0, sizeof(PlyState));
    std::memset(&pos.forbiddenStates[0], 0, sizeof(ForbiddenPlyState));
    std::memset(pos.cellClass, 0, sizeof pos.cellClass);
    std::memset(pos.boardCells, 0, sizeof pos.boardCells);
    for (auto& slots : pos.patternSlots)
        for (PatternEntry& slot : slots) slot = kUnclassifiedEntry;

    for (int d = 0; d < kDirectionCount; ++d) {
        const Move dirBits = directionBits(d);
        for (int k = 0; k < familySize(d, width, height); ++k) {
            LineRecord& line = pos.lines[kLineFamilyStart[d] + k];
            line.length = 0;
            line.xWord = kColorBitsX | dirBits;
            line.oWord = kColorBitsO | dirBits;
        }
    }

    // Cell words. The diagonal families go through their index tables, which
    // the per-square references below are taken from as well.
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y) {
            const Square sq = makeSquare(x, y);
            for (int d = 0; d < kDirectionCount; ++d) {
                const LinePlace place = linePlace(d, x, y, height);
                const LineRef ref{static_cast<std::uint8_t>(place.line), static_cast<std::uint8_t>(place.position)};
                LineRecord& line = pos.lines[kLineFamilyStart[d] + place.line];
                const Move xMove = static_cast<Move>(sq) | line.xWord;
                if (d == AntiDiagonal) {
                    pos.antiDiagonalRefs[sq] = ref;
                    pos.antiDiagonalMoves[place.line][place.position] = xMove;
                } else if (d == Diagonal) {
                    pos.diagonalRefs[sq] = ref;
                    pos.diagonalMoves[place.line][place.position] = xMove;
                } else {
                    line.cells[place.position] = {xMove, static_cast<Move>(sq) | line.oWord};
                }
                if (static_cast<std::uint32_t>(place.position) >= line.length) line.length = place.position + 1;
            }
        }
    for (int k = 0; k < familySize(AntiDiagonal, width, height); ++k) {
        LineRecord& line = pos.lines[kLineFamilyStart[AntiDiagonal] + k];
        for (std::uint32_t i = 0; i < line.length; ++i) {
            const Move xMove = pos.antiDiagonalMoves[k][i];
            line.cells[i] = {xMove, xMove ^ (kColorBitsX | kColorBitsO)};
        }
    }
    for (int k = 0; k < familySize(Diagonal, width, height); ++k) {
        LineRecord& line = pos.lines[kLineFamilyStart[Diagonal] + k];
        for (std::uint32_t i = 0; i < line.length; ++i) {
            const Move xMove = pos.diagonalMoves[k][i];
            line.cells[i] = {xMove, xMove ^ (kColorBitsX | kColorBitsO)};
        }
    }

    std::memset(pos.emptyRows, 0, sizeof pos.emptyRows);
    for (int x = 0; x < width; ++x) pos.emptyRows[x] = (1u << height) - 1;

    computeSquareBonus(pos);

    for (int d = 0; d < kDirectionCount; ++d)
        for (int k = 0; k < familySize(d, width, height); ++k) {
            LineRecord& line = pos.lines[kLineFamilyStart[d] + k];
            line.code = emptyLineCode(line.length);
            if (line.length < 5) continue;
            for (std::uint32_t i = 0; i < line.length; ++i)
                pos.patternSlots[moveSquare(line.cells[i].xMove)][d] =
                    lookupPattern(*pos.patternTables, windowOf(line, int(i)));
        }

    recountClasses(pos);

    std::memset(pos.squareLines, 0, sizeof pos.squareLines);
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y) {
            const Square sq = makeSquare(x, y);
            LineRef(&refs)[kDirectionCount] = pos.squareLines[sq];
            refs[Horizontal] = familyRef(Horizontal, y, x);
            refs[Vertical] = familyRef(Vertical, x, y);
            const LineRef anti = pos.antiDiagonalRefs[sq];
            const LineRef diagonal = pos.diagonalRefs[sq];
            refs[AntiDiagonal] = familyRef(AntiDiagonal, anti.line, anti.position);
            refs[Diagonal] = familyRef(Diagonal, diagonal.line, diagonal.position);
        }

    if (pos.network) refreshNetwork(pos);
}

void resetPosition(Position& pos, int width, int height) {
    for (PlyState& state : pos.states) {
        state.threats[sideIndex(Color::X)].count = 0;
        state.threats[sideIndex(Color::O)].count = 0;
    }
    pos.width = static_cast<std::uint32_t>(width);
    pos.height = static_cast<std::uint32_t>(height);
    pos.xToMove = 1;
    pos.blackColor = kColorBitsWall;
    pos.stoneCount = 0;
    std::memset(pos.lines, 0, sizeof pos.lines);
    std::memset(pos.antiDiagonalRefs, 0, sizeof pos.antiDiagonalRefs);
    std::memset(pos.diagonalRefs, 0, sizeof pos.diagonalRefs);
    rebuildPatternState(pos);
}

void rebuildFromBoard(Position& pos, const BoardCells& cells, bool exchangeColours) {
    const std::uint8_t xToMove = pos.xToMove;
    const std::uint32_t black = exchangeColours ? pos.blackColor ^ (kColorBitsX | kColorBitsO) : pos.blackColor;
    rebuildPatternState(pos);
    setBlackColor(pos, black);
    for (std::uint32_t x = 0; x < pos.width; ++x)
        for (std::uint32_t y = 0; y < pos.height; ++y) {
            const Square sq = makeSquare(static_cast<int>(x), static_cast<int>(y));
            const std::uint32_t cell = cells[sq];
            if (cell == 0) continue;
            const bool asX = (cell == kColorBitsX) != exchangeColours;
            makeMove(pos, static_cast<Move>(sq) | (asX ? kColorBitsX : kColorBitsO));
        }
    pos.xToMove = xToMove ^ 1;
}

std::vector<Move> setupFromDiagram(Position& pos, std::string_view text, std::uint32_t blackColorValue) {
    setBlackColor(pos, blackColorValue);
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

void widenNearMaskToStones(Position& pos) {
    if (pos.stoneCount == 0) return;
    int minX = static_cast<int>(pos.width) / 2, maxX = minX;
    int minY = static_cast<int>(pos.height) / 2, maxY = minY;
    for (std::uint64_t i = 0; i < pos.stoneCount; ++i) {
        const Square sq = moveSquare(historyMove(pos, i));
        minX = std::min(minX, squareX(sq));
        maxX = std::max(maxX, squareX(sq));
        minY = std::min(minY, squareY(sq));
        maxY = std::max(maxY, squareY(sq));
    }
    PlyState& state = currentState(pos);
    const std::uint32_t rows = ((1u << (maxY - minY + 1)) - 1) << (minY + kNearMaskOffset);
    for (int x = minX; x <= maxX; ++x) state.nearMask[x + kNearMaskOffset] |= rows;
}

namespace {

// Replays the stones on the tables of the given rule and colour of black,
// keeping the side to move and the neighbourhood, which may have been
// widened beyond the stones' own marks (a board set up by the manager).
void replayUnder(Position& pos, Rule rule, std::uint32_t blackColor) {
    const std::uint8_t xToMove = pos.xToMove;
    const std::uint64_t stones = pos.stoneCount;
    std::uint32_t moves[kBoardTableSize];
    std::memcpy(moves, pos.moveHistory, sizeof moves);
    std::uint32_t nearMask[kNearMaskRows];
    std::memcpy(nearMask, currentState(pos).nearMask, sizeof nearMask);
    pos.rule = rule;
    rebuildPatternState(pos);
    pos.blackColor = blackColor;
    pos.patternTables = &patternTablesFor(rule, moveColor(blackColor));
    for (std::uint64_t i = 0; i < stones; ++i) makeMove(pos, moves[i]);
    for (int r = 0; r < kNearMaskRows; ++r) currentState(pos).nearMask[r] |= nearMask[r];
    pos.xToMove = xToMove;
}

}  // namespace

void changeRule(Position& pos, Rule rule) {
    if (pos.rule != rule) replayUnder(pos, rule, pos.blackColor);
}

void useNetwork(Position& pos, const NetworkUse& use) {
    const NetworkWeights* const kept = pos.network;
    pos.chosenNetwork = use;
    chooseNetworkRoles(pos);
    // A network kept already has its vectors in place; another needs them made.
    if (pos.network != kept) replayUnder(pos, pos.rule, pos.blackColor);
}

void setBlackColor(Position& pos, std::uint32_t colorBits) {
    // Both colours' tables classify an empty board alike.
    if (pos.rule == Rule::Renju && colorBits != pos.blackColor && pos.stoneCount != 0) {
        replayUnder(pos, pos.rule, colorBits);
        return;
    }
    pos.blackColor = colorBits;
    pos.patternTables = &patternTablesFor(pos.rule, moveColor(colorBits));
}

void copyPosition(Position& target, const Position& source) {
    target.rule = source.rule;
    resetPosition(target, static_cast<int>(source.width), static_cast<int>(source.height));
    setBlackColor(target, source.blackColor);
    std::memcpy(currentState(target).nearMask, currentState(source).nearMask, sizeof(PlyState::nearMask));
    for (std::uint64_t i = 0; i < source.stoneCount; ++i) makeMove(target, source.moveHistory[i]);
    target.xToMove = source.xToMove;
    PlyState& root = currentState(target);
    if (target.xToMove == 0) root.key ^= SideKey;
    root.evalSum = 0;
}

void scorePolicy(const Position& pos, ScoredMove* items, int count) {
    const NetworkWeights& weights = *pos.policyNetwork;
    const bool xToMove = pos.xToMove != 0;
    if (pos.network) {
        weights.kernels->policy(weights, pos.squareVectors, xToMove, items, count);
        return;
    }
    // The picker asks at few nodes: the windows of those squares cost less
    // than keeping every square's vector through every move.
    constexpr int kBlock = 32;
    SquareShapes shapes[kBlock];
    for (int first = 0; first < count; first += kBlock) {
        const int block = std::min(kBlock, count - first);
        for (int k = 0; k < block; ++k) shapes[k] = shapesOf(pos, moveSquare(items[first + k].move));
        weights.kernels->policyOfShapes(weights, shapes, xToMove, items + first, block);
    }
}

void makeMove(Position& pos, Move move) {
    countNode(pos);
    const PlyState& previous = currentState(pos);
    PlyState& state = pos.states[++pos.current];
    copyListsAndBlock(state, previous);
    state.key = previous.key ^ stoneKey(move);
    applyMove(pos, move);
    pos.xToMove = moveColorBits(move) == kColorBitsX ? 0 : 1;
}

namespace {

// Takes back the top state: its stone, or a key-only move never completed.
inline void takeBack(Position& pos, Square sq) {
    pos.xToMove ^= 1;
    const PlyState& state = currentState(pos);
    if (state.pendingMove != 0) {
        --pos.current;
        return;
    }
    sq = moveSquare(static_cast<Move>(sq));
    if (pos.network) {
        pos.network->kernels->takeBack(*pos.network, pos.squareVectors, state.networkChanges,
                                       static_cast<int>(state.networkChangeCount));
    }
    pos.boardCells[sq] = 0;
    pos.emptyRows[squareX(sq)] |= 1u << squareY(sq);

    for (int d = 0; d < kDirectionCount; ++d) {
        const LineRef ref = pos.squareLines[sq][d];
        pos.lines[ref.line].code &= ~(std::uint64_t{3} << (2 * (ref.position + kWindowCentre)));
    }
    // The slots and classes the move replaced come back from the state.
    PatternEntry* const slots = &pos.patternSlots[0][0];
    for (std::uint32_t k = 0; k < state.changedCount; ++k) {
        const ChangedSlot& record = state.changed[k];
        slots[record.slot] = record.entry;
        pos.cellClass[record.slot / kDirectionCount] = record.classes;
        pos.classIndex[record.slot / kDirectionCount] = record.classIndex;
    }
    std::memcpy(pos.patternSlots[sq], state.savedOwnSlots, sizeof state.savedOwnSlots);
    pos.cellClass[sq] = state.savedOwnClasses;
    pos.classIndex[sq] = state.savedOwnClassIndex;

    --pos.stoneCount;
    --pos.current;
}

// Renju first gives back the classes the forbidden-point check of the stone
// changed. Out of line, so that the other rules' undo, which never comes
// here, keeps a leaf function's registers.
[[gnu::noinline]] void takeBackUnderRenju(Position& pos, Square sq) {
    if (currentState(pos).pendingMove == 0) undoForbiddenChanges(pos);
    takeBack(pos, sq);
}

}  // namespace

void undoMove(Position& pos, Square sq) {
    if (pos.rule == Rule::Renju) {
        takeBackUnderRenju(pos, sq);
        return;
    }
    takeBack(pos, sq);
}

void makeNullMove(Position& pos) {
    const PlyState& previous = currentState(pos);
    PlyState& state = pos.states[++pos.current];
    copyListsAndBlock(state, previous);
    if (pos.network) std::memcpy(state.pooled, previous.pooled, sizeof state.pooled);
    state.key = previous.key ^ SideKey;
    state.pendingMove = 0;
    pos.xToMove ^= 1;
    if (pos.rule == Rule::Renju) carryForbiddenCandidates(pos);
}

void undoNullMove(Position& pos) {
    --pos.current;
    pos.xToMove ^= 1;
}

void makeMoveKeyOnly(Position& pos, Move move) {
    const std::uint64_t key = currentState(pos).key ^ stoneKey(move);
    countNode(pos);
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
