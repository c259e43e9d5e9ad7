"""The positions a network is trained and measured on: the searched
positions of games files that pass the filters, split by game, their boards
built batch by batch from the games' stone lists, and the target
lambda x result + (1 - lambda) x sigmoid(score / S)."""

import math

import numpy as np

import games as games_file
import windows


class Positions:
    """Indices into a Games (one entry per kept position) with what the
    losses need; boards(rows) builds the boards of some of them."""

    def __init__(self, games, index):
        self.games = games
        self.index = np.asarray(index, dtype=np.int64)
        self.score = games.score[self.index].astype(np.float64)
        self.result = games.result[self.index]
        g = games.game[self.index]
        self.game_id = games.id[g]
        self.width = games.width[g].astype(np.int64)
        self.height = games.height[g].astype(np.int64)
        self.ply = games.ply[self.index]
        self.proven = games.proven[self.index]
        best = games.best[self.index]
        played = games.played[self.index]
        random = (games.flags[self.index] & games_file.RANDOM_MOVE) != 0
        # The policy's label: the search's best move, the move played when
        # the search gave none (unless it was drawn at random: no label).
        self.move = np.where(best != games_file.NO_SQUARE, best, played).astype(np.int64)
        self.labelled = (best != games_file.NO_SQUARE) | ~random

    def __len__(self):
        return len(self.index)

    def subset(self, mask):
        return Positions(self.games, self.index[mask])

    def boards(self, rows):
        """Boards of the positions at rows, in the mover's frame (1 the side
        to move, 2 the other, 3 a wall), int8 [B][grid rows][grid columns]
        = [y][x] on a grid as large as the largest board among them (walls
        beyond each board's edges); with the boards' widths and heights."""
        rows = np.asarray(rows)
        return board_batch(self.games, self.index[rows])

    def move_squares(self, rows, columns):
        """The labelled moves of the positions at rows as squares of their
        boards (y x columns + x, the order of the network's inputs)."""
        move = self.move[np.asarray(rows)]
        return (move % games_file.GRID_STRIDE) * columns + move // games_file.GRID_STRIDE


def board_batch(games, index):
    """(boards, widths, heights) of the games' positions at index (see
    Positions.boards)."""
    index = np.asarray(index, dtype=np.int64)
    g = games.game[index]
    ply = games.ply[index]
    width = games.width[g].astype(np.int64)
    height = games.height[g].astype(np.int64)
    columns, rows = int(width.max(initial=1)), int(height.max(initial=1))
    b = len(index)
    boards = np.full((b, rows, columns), windows.WALL, dtype=np.int8)
    inside = (np.arange(rows)[None, :, None] < height[:, None, None]) & \
             (np.arange(columns)[None, None, :] < width[:, None, None])
    boards[inside] = windows.EMPTY
    most = int(ply.max(initial=0))
    if most:
        j = np.arange(most)
        present = j[None, :] < ply[:, None]
        at = np.where(present, games.stone_start[g][:, None] + j[None, :], 0)
        squares = games.stones[at].astype(np.int64)
        # The stone at rank j is black's when j is even; the mover is black when ply is even.
        cell = np.where((j[None, :] + ply[:, None]) % 2 == 0, windows.OWN, windows.OTHER).astype(np.int8)
        which = np.broadcast_to(np.arange(b)[:, None], present.shape)
        x, y = squares // games_file.GRID_STRIDE, squares % games_file.GRID_STRIDE
        boards[which[present], y[present], x[present]] = cell[present]
    return boards, width, height


def select(games, rules=None, sizes=None, first_only=True, drop_proven=False, min_ply=0):
    """Indices of the positions that pass the filters: a rule of rules, a
    (width, height) of sizes, first in their file (repeats left out),
    unproven, at least min_ply stones on the board."""
    keep = games.ply >= min_ply
    g = games.game
    if rules is not None:
        keep &= np.isin(games.rule[g], list(rules))
    if sizes is not None:
        size = games.width[g].astype(np.int64) * 256 + games.height[g]
        keep &= np.isin(size, [w * 256 + h for w, h in sizes])
    if first_only:
        keep &= games.first
    if drop_proven:
        keep &= ~games.proven
    return np.flatnonzero(keep)


def load(paths, report=None, **filters):
    """(training, held-out) Positions of the games files: every game whose
    id is a multiple of 10 is held out."""
    games = games_file.read_files(paths, report)
    kept = Positions(games, select(games, **filters))
    out = games_file.held_out(kept.game_id)
    return kept.subset(~out), kept.subset(out)


def sigmoid(x):
    return 1 / (1 + np.exp(-np.asarray(x, dtype=np.float64)))


def score_error(score, result, scale):
    return float(np.mean((sigmoid(score / scale) - result) ** 2))


def fit_scale(score, result, low=1.0, high=100000.0):
    """The S in [low, high] whose sigmoid(score / S) best predicts the
    results (least squares); a golden-section search over log S, where the
    error has one minimum."""
    error = lambda log_s: score_error(score, result, math.exp(log_s))
    lo, hi = math.log(low), math.log(high)
    ratio = (math.sqrt(5) - 1) / 2
    a, b = hi - ratio * (hi - lo), lo + ratio * (hi - lo)
    ea, eb = error(a), error(b)
    for _ in range(60):
        if ea < eb:
            hi, b, eb = b, a, ea
            a = hi - ratio * (hi - lo)
            ea = error(a)
        else:
            lo, a, ea = a, b, eb
            b = lo + ratio * (hi - lo)
            eb = error(b)
    return math.exp((lo + hi) / 2)


def targets(positions, scale, lam):
    """lambda x the game's result + (1 - lambda) x the search's expected result."""
    return lam * positions.result + (1 - lam) * sigmoid(positions.score / scale)
