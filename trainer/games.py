"""Self-play games files (selfplay/games_file.h) read into numpy arrays: every
searched position, that is the board before each recorded move, with the
mover's search score, flags, depth and the game's result for the mover.

The file: a 16-byte header ("MRWGAMES", u32 version 1, u32 0), then per game
u32 length of the rest, u64 seed, u32 index, u8 width, height, rule, winner,
u32 nodes, u16 opening stones k, u16 moves m, k u16 squares (x * 32 + y,
black first) and m move entries of 8 bytes (u16 played, u16 best, i16 score,
u8 flags, u8 depth). A record cut short at the end of the file (the writer
was stopped, or the file is still being appended to) is left out. Files
compressed with xz (NAME.games.xz) are read as they are."""

import lzma
import re
import struct

import numpy as np

MAGIC = b"MRWGAMES"
VERSION = 1
HEADER_BYTES = 16
FIXED_RECORD_BYTES = 24  # after the length word, without the stones
MOVE_BYTES = 8

RULE_NAMES = {"exact5": 0, "freestyle": 1, "renju": 2}

# Flags of a move entry.
FIRST_OCCURRENCE = 1  # the position before the move is new in its file
RANDOM_MOVE = 2  # the move played was drawn at random
PROVEN_SCORE = 4  # |score| >= the engine's proven bound

GRID_STRIDE = 32  # square = x * 32 + y
NO_SQUARE = 0xFFFF  # a best move the search did not give

_MOVE_DTYPE = np.dtype([("played", "<u2"), ("best", "<u2"), ("score", "<i2"), ("flags", "u1"), ("depth", "u1")])
_MASK64 = (1 << 64) - 1


def game_seed(seed, index):
    """The 64-bit mix of the run's seed and a game's index (selfplay's
    gameSeed): two splitmix64 steps from seed ^ index * 0xD1B54A32D192ED03."""
    seed = np.asarray(seed, dtype=np.uint64)
    index = np.asarray(index, dtype=np.uint64)
    with np.errstate(over="ignore"):
        state = seed ^ (index * np.uint64(0xD1B54A32D192ED03))
        out = None
        for _ in range(2):
            state = state + np.uint64(0x9E3779B97F4A7C15)
            z = state
            z = (z ^ (z >> np.uint64(30))) * np.uint64(0xBF58476D1CE4E5B9)
            z = (z ^ (z >> np.uint64(27))) * np.uint64(0x94D049BB133111EB)
            out = z ^ (z >> np.uint64(31))
    return out


def game_id(seed, index):
    """The game's id: the high half of game_seed, as the samples carried it."""
    return (game_seed(seed, index) >> np.uint64(32)).astype(np.uint32)


class Games:
    """The games of one or more files and their searched positions.

    Per game g: seed, index, id, width, height, rule, winner (0 draw, 1 black,
    2 white), nodes, and its stones in order (opening, then every move
    played) at stones[stone_start[g] : stone_start[g] + stone_count[g]].

    Per position p (one per move entry, in file order): game (its g), ply
    (stones on the board: the first ply stones of the game), played, best,
    score (the mover's, engine units), flags, depth, black_to_move and
    result (the game's result for the mover: 0, 0.5, 1)."""

    GAME_FIELDS = ("seed", "index", "id", "width", "height", "rule", "winner", "nodes", "stone_start", "stone_count")
    POSITION_FIELDS = ("game", "ply", "played", "best", "score", "flags", "depth")

    def __init__(self, stones, **arrays):
        self.stones = stones
        for name in self.GAME_FIELDS + self.POSITION_FIELDS:
            setattr(self, name, arrays[name])

    @property
    def game_count(self):
        return len(self.seed)

    def __len__(self):
        return len(self.ply)

    @property
    def black_to_move(self):
        return self.ply % 2 == 0

    @property
    def result(self):
        """The game's result for the side to move of each position."""
        winner = self.winner[self.game]
        mover = np.where(self.black_to_move, 1, 2)
        return np.where(winner == 0, 0.5, (winner == mover).astype(np.float64))

    @property
    def proven(self):
        return (self.flags & PROVEN_SCORE) != 0

    @property
    def first(self):
        return (self.flags & FIRST_OCCURRENCE) != 0

    def position_stones(self, p):
        """The squares of position p's stones, in the order played."""
        g = self.game[p]
        start = self.stone_start[g]
        return self.stones[start:start + self.ply[p]]


def parse(data, name="games file", boundaries=()):
    """Games of the bytes of one games file; a torn last record is dropped.
    Returns (Games, torn) where torn says whether bytes were left over.
    Every offset of boundaries (where the pieces joined meet) must be the
    start of a record."""
    if len(data) < HEADER_BYTES:
        return _empty(), len(data) > 0
    if data[:8] != MAGIC or struct.unpack_from("<II", data, 8) != (VERSION, 0):
        raise ValueError(f"{name}: not a games file of version {VERSION}")
    buf = np.frombuffer(data, dtype=np.uint8)
    # The walk from record to record is sequential; everything after it is not.
    starts = []
    at, size = HEADER_BYTES, len(data)
    unpack = struct.unpack_from
    while at + 4 <= size:
        length = unpack("<I", data, at)[0]
        if at + 4 + length > size:
            break
        starts.append(at + 4)
        at += 4 + length
    torn = at != size
    record_offsets = {s - 4 for s in starts} | {at}
    for offset in boundaries:
        if int(offset) not in record_offsets:
            raise ValueError(f"{name}: the piece ending at byte {int(offset)} does not end with a whole record")
    if not starts:
        return _empty(), torn
    body = np.asarray(starts, dtype=np.int64)
    lengths = _field(buf, body - 4, "<u4").astype(np.int64)

    def field(offset, dtype):
        return _field(buf, body + offset, dtype)

    seed = field(0, "<u8")
    index = field(8, "<u4")
    width, height, rule, winner = (field(12 + i, "u1") for i in range(4))
    nodes = field(16, "<u4")
    k = field(20, "<u2").astype(np.int64)
    m = field(22, "<u2").astype(np.int64)
    bad = np.flatnonzero(lengths != FIXED_RECORD_BYTES + 2 * k + MOVE_BYTES * m)
    if len(bad):
        raise ValueError(f"{name}: record at byte {int(body[bad[0]]) - 4}: its length does not fit its stone counts")

    # Opening squares, then the move entries, gathered with one index array each.
    opening = _gather(buf, body + FIXED_RECORD_BYTES, k, 2).view("<u2")
    moves = _gather(buf, body + FIXED_RECORD_BYTES + 2 * k, m, MOVE_BYTES).view(_MOVE_DTYPE)
    games = len(body)
    stone_count = k + m
    stone_start = np.concatenate([[0], np.cumsum(stone_count)[:-1]])
    stones = np.empty(int(stone_count.sum()), dtype=np.uint16)
    game_of_opening = np.repeat(np.arange(games), k)
    game_of_move = np.repeat(np.arange(games), m)
    rank_in_opening = np.arange(len(opening)) - np.repeat(np.cumsum(k) - k, k)
    rank_in_moves = np.arange(len(moves)) - np.repeat(np.cumsum(m) - m, m)
    stones[stone_start[game_of_opening] + rank_in_opening] = opening
    stones[stone_start[game_of_move] + k[game_of_move] + rank_in_moves] = moves["played"]
    result = Games(
        stones,
        seed=seed, index=index, id=game_id(seed, index), width=width, height=height, rule=rule, winner=winner,
        nodes=nodes, stone_start=stone_start, stone_count=stone_count,
        game=game_of_move, ply=(k[game_of_move] + rank_in_moves).astype(np.int64),
        played=moves["played"].copy(), best=moves["best"].copy(), score=moves["score"].copy(),
        flags=moves["flags"].copy(), depth=moves["depth"].copy())
    _validate(result, name)
    return result, torn


def _field(buf, offsets, dtype):
    dtype = np.dtype(dtype)
    idx = offsets[:, None] + np.arange(dtype.itemsize)
    return np.ascontiguousarray(buf[idx]).view(dtype).reshape(-1)


def _gather(buf, starts, counts, item):
    """The bytes of counts[i] items of item bytes from each starts[i], concatenated."""
    total = int(counts.sum())
    if total == 0:
        return np.zeros(0, dtype=np.uint8)
    first = np.repeat(starts, counts) + item * (np.arange(total) - np.repeat(np.cumsum(counts) - counts, counts))
    return np.ascontiguousarray(buf[first[:, None] + np.arange(item)]).reshape(-1)


def _validate(games, name):
    """What the C++ reader refuses: sizes, rule or winner out of range, a
    stone off the board or on another stone."""
    if np.any((games.width < 5) | (games.width > 20) | (games.height < 5) | (games.height > 20)):
        raise ValueError(f"{name}: board size out of range")
    if np.any(games.rule > 2) or np.any(games.winner > 2):
        raise ValueError(f"{name}: unknown rule or winner")
    g = np.repeat(np.arange(games.game_count), games.stone_count)
    x, y = games.stones // GRID_STRIDE, games.stones % GRID_STRIDE
    if np.any((x >= games.width[g]) | (y >= games.height[g])):
        raise ValueError(f"{name}: a stone off the board")
    key = g * (GRID_STRIDE * GRID_STRIDE) + games.stones
    if len(np.unique(key)) != len(key):
        raise ValueError(f"{name}: a stone on a stone")


def _empty():
    z = lambda dtype: np.zeros(0, dtype=dtype)
    return Games(z(np.uint16), seed=z(np.uint64), index=z(np.uint32), id=z(np.uint32), width=z(np.uint8),
                 height=z(np.uint8), rule=z(np.uint8), winner=z(np.uint8), nodes=z(np.uint32),
                 stone_start=z(np.int64), stone_count=z(np.int64), game=z(np.int64), ply=z(np.int64),
                 played=z(np.uint16), best=z(np.uint16), score=z(np.int16), flags=z(np.uint8), depth=z(np.uint8))


def _file_bytes(path):
    with (lzma.open(path, "rb") if path.endswith(".xz") else open(path, "rb")) as f:
        return f.read()


def read(path):
    """(Games, torn) of one file; a name ending in .xz is read through xz
    (the compressed form the data is kept in)."""
    return parse(_file_bytes(path), path)


# NAME.K.games[.xz], K >= 2: the K-th piece of the file NAME.games, the
# records that followed the piece before it (no header of its own).
_PIECE = re.compile(r"^(?P<stem>.+)\.(?P<k>[0-9]+)\.games(\.xz)?$")
_WHOLE = re.compile(r"^(?P<stem>.+)\.games(\.xz)?$")


def _piece_of(path):
    """(the file's stem, piece number) of a path: 1 for NAME.games[.xz]
    itself, K for NAME.K.games[.xz] with K >= 2, (path, 1) for any other name."""
    match = _PIECE.match(path)
    if match and int(match["k"]) >= 2:
        return match["stem"], int(match["k"])
    match = _WHOLE.match(path)
    return (match["stem"] if match else path), 1


def files_of(paths):
    """The games files that paths make, each a list of its pieces in order:
    a file whose later pieces NAME.2.games.xz, NAME.3.games.xz, ... are
    among the paths is NAME.games.xz followed by them (data/README.md); any
    other path is a file of its own. The files come in the order of their
    first pieces among the paths. A later piece given twice, without every
    piece before it, or for a first piece given twice raises ValueError."""
    firsts, later = [], {}
    for path in paths:
        stem, k = _piece_of(path)
        if k == 1:
            firsts.append((stem, path))
        elif k in later.setdefault(stem, {}):
            raise ValueError(f"{path}: given twice (or with {later[stem][k]})")
        else:
            later[stem][k] = path
    files = []
    for stem, path in firsts:
        numbered = later.pop(stem, {})
        if numbered and sum(s == stem for s, _ in firsts) > 1:
            raise ValueError(f"{path}: given twice, with later pieces")
        numbers = sorted(numbered)
        if numbers != list(range(2, len(numbers) + 2)):
            missing = min(set(range(2, numbers[-1] + 1)) - set(numbers))
            raise ValueError(f"{numbered[numbers[-1]]}: piece {missing} of {stem}.games is not given")
        files.append([path] + [numbered[k] for k in numbers])
    for stem, numbered in later.items():
        raise ValueError(f"{numbered[min(numbered)]}: a later piece without its first, {stem}.games(.xz)")
    return files


def read_pieces(pieces):
    """(Games, torn) of one file kept in pieces (files_of): their bytes
    joined in order. A later piece must start with a record, not a header,
    and every piece but the last must end with a whole record."""
    parts = [_file_bytes(path) for path in pieces]
    for path, data in zip(pieces[1:], parts[1:]):
        if data[:8] == MAGIC:
            raise ValueError(f"{path}: a later piece with a header of its own (a whole file named as a piece?)")
    boundaries = np.cumsum([len(p) for p in parts])[:-1]
    return parse(b"".join(parts), pieces[0], boundaries)


def concatenate(parts):
    """One Games of several, game and stone indices shifted."""
    if not parts:
        return _empty()
    game_base = np.cumsum([0] + [p.game_count for p in parts])[:-1]
    stone_base = np.cumsum([0] + [len(p.stones) for p in parts])[:-1]
    arrays = {}
    for name in Games.GAME_FIELDS + Games.POSITION_FIELDS:
        values = [getattr(p, name) for p in parts]
        if name == "stone_start":
            values = [v + b for v, b in zip(values, stone_base)]
        elif name == "game":
            values = [v + b for v, b in zip(values, game_base)]
        arrays[name] = np.concatenate(values)
    return Games(np.concatenate([p.stones for p in parts]), **arrays)


def read_files(paths, report=None):
    """Games of every file, in the order given, a file kept in pieces read
    as one (files_of); torn tails are dropped (and reported through
    report(path) when given)."""
    parts = []
    for pieces in files_of(list(paths)):
        games, torn = read_pieces(pieces)
        if torn and report:
            report(pieces[-1])
        parts.append(games)
    return concatenate(parts)


def parse_rules(text):
    """'exact5,renju' or '0,2' -> the set of rule numbers (the games file's)."""
    rules = set()
    for word in text.split(","):
        word = word.strip().lower()
        rules.add(RULE_NAMES[word] if word in RULE_NAMES else int(word))
    return rules


def held_out(game_ids, modulus=10):
    """Every position of a game whose id is a multiple of modulus is held
    out of training: no held-out position shares a game with a trained one."""
    return (np.asarray(game_ids) % modulus) == 0
