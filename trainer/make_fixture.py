#!/usr/bin/python3
"""Writes the cases the engine's window network must reproduce: positions
with the value the trainer computes for them from a weight file, as the
engine must (the table in integers, the head in float).

    trainer/make_fixture.py --weights tests/data/window_network_fixture.wnet \\
        --games DATA/exact15-0.games --out tests/data/window_network_cases.txt

The positions: empty boards (square, rectangular, the smallest and the
largest), stones on the edges and in the corners, random positions of many
sizes with either side to move, and positions of self-play games (--games,
a few of each stage of a game) when given; with a policy head, each empty
square's policy score too. The format is written at the top of the file
(FORMAT below)."""

import argparse
import os
import sys

import numpy as np

import games as games_file
import weights
import windows

FORMAT = """\
# The window network's agreement cases: for each position, the values the
# engine must compute from the weight file named on the `weights` line (a
# path relative to this file, and its FNV-1a checksum as stored in its last
# four bytes). Written by trainer/make_fixture.py; do not edit by hand.
#
# A line `case W H N s1 s2 ... sN` is a position on a board W columns wide
# and H rows high (x < W, y < H) with N stones, each `x,y`, in the order
# played: black (X) first, colours alternating, so that X is to move when N
# is even and O when it is odd. The engine places them as moves from the
# empty board; no case holds five in a row. The values do not depend on the
# rule (the cases include positions of renju games).
# The next line `pooled p1 ... p2H` gives P in the mover's frame: for every
# channel of the mover's half (H values) and then of the other side's half
# (H values), the sum over the empty squares of clamp(u, 0, Q), u the sum of
# the int16 rows of the square's four window shape ids (exact integers).
# The next line `value v` gives z x S, the mover's value in engine units
# (the head run in float64 on x = P / (Q W H)); the engine's float head
# must come within 0.5 of it.
# When the weight file has a policy head (flags bit 0), a last line
# `policy x,y:s x,y:s ...` gives the policy score s of every empty square
# (x,y) of the case, squares in the order x, then y: s = wp . a + bp in
# float64, a the square's clamp(u, 0, Q) / Q in the mover's frame (the
# mover's half first); the engine's float score must come within 0.001 of it.
"""


def has_five(board, width, height):
    """Whether the board ([height][width]) holds five stones of a colour in
    a row."""
    for y in range(height):
        for x in range(width):
            c = board[y][x]
            if c not in (windows.OWN, windows.OTHER):
                continue
            for dx, dy in windows.DIRECTIONS:
                run = 1
                while run < 5:
                    cx, cy = x + run * dx, y + run * dy
                    if not (0 <= cx < width and 0 <= cy < height) or board[cy][cx] != c:
                        break
                    run += 1
                if run == 5:
                    return True
    return False


def x_frame(stones, width, height):
    board = np.zeros((height, width), dtype=np.int8)
    for i, (x, y) in enumerate(stones):
        board[y][x] = windows.OWN if i % 2 == 0 else windows.OTHER
    return board


def mover_frame(stones, width, height):
    """The board in the mover's frame (1 the side to move)."""
    board = x_frame(stones, width, height)
    if len(stones) % 2:
        board = np.where(board == windows.OWN, windows.OTHER,
                         np.where(board == windows.OTHER, windows.OWN, board)).astype(np.int8)
    return board


def random_stones(rng, width, height, count):
    """count stones at random squares, nearer the centre than not, with no
    five in a row (drawn again until there is none)."""
    while True:
        cells = [(x, y) for x in range(width) for y in range(height)]
        weight = np.array([1.0 / (1 + abs(x - width / 2) + abs(y - height / 2)) for x, y in cells])
        chosen = rng.choice(len(cells), count, replace=False, p=weight / weight.sum())
        stones = [cells[i] for i in chosen]
        if not has_five(x_frame(stones, width, height), width, height):
            return stones


def made_positions(rng):
    """(width, height, stones) of the hand-picked and random cases."""
    cases = [(15, 15, []), (20, 20, []), (5, 5, []), (12, 7, []), (7, 12, [])]
    cases.append((15, 15, [(7, 7)]))
    cases.append((15, 15, [(0, 0), (14, 14), (0, 14), (14, 0)]))
    cases.append((15, 15, [(0, 7), (14, 7), (7, 0)]))
    cases.append((20, 20, [(0, 0), (1, 1), (19, 19), (18, 18), (0, 19), (19, 0)]))
    cases.append((12, 7, [(0, 0), (11, 6), (5, 3), (6, 3), (11, 0)]))
    cases.append((5, 5, [(0, 0), (4, 4), (2, 2), (1, 3), (3, 1), (0, 4)]))
    cases.append((6, 9, [(5, 8), (0, 8), (3, 4)]))
    for width, height, count in [(15, 15, 10), (15, 15, 25), (15, 15, 40), (15, 15, 80), (20, 20, 30),
                                 (20, 20, 61), (19, 11, 20), (8, 16, 17), (10, 10, 45), (13, 17, 24)]:
        cases.append((width, height, random_stones(rng, width, height, count)))
    return cases


def game_positions(paths, rng, count):
    """(width, height, stones) of count positions of the games, spread over
    the number of stones on the board."""
    games = games_file.read_files(paths)
    if len(games) == 0:
        return []
    order = np.argsort(games.ply, kind="stable")
    picks = order[np.linspace(0, len(order) - 1, count).astype(np.int64)]
    picks = [int(rng.choice(np.flatnonzero(games.ply == games.ply[p]))) for p in picks]
    out = []
    for p in picks:
        g = games.game[p]
        stones = [(int(s) // games_file.GRID_STRIDE, int(s) % games_file.GRID_STRIDE) for s in games.position_stones(p)]
        out.append((int(games.width[g]), int(games.height[g]), stones))
    return out


def case_lines(network, width, height, stones):
    board = mover_frame(stones, width, height)[None]
    pooled = network.pooled(board)[0]
    value = float(network.values(board, np.array([width]), np.array([height]))[0])
    words = " ".join(f"{x},{y}" for x, y in stones)
    lines = [f"case {width} {height} {len(stones)}" + (f" {words}" if words else ""),
             "pooled " + " ".join(str(int(v)) for v in pooled),
             f"value {value:.4f}"]
    if network.has_policy:
        scores = network.policy_scores(board)[0].reshape(height, width)
        lines.append("policy " + " ".join(f"{x},{y}:{scores[y][x]:.6f}" for x in range(width) for y in range(height)
                                          if board[0][y][x] == windows.EMPTY))
    return lines


def main(argv):
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--weights", required=True)
    p.add_argument("--games", nargs="*", default=[], help="games files to take positions from")
    p.add_argument("--game-cases", type=int, default=12)
    p.add_argument("--out", required=True)
    p.add_argument("--seed", type=int, default=1)
    args = p.parse_args(argv)
    with open(args.weights, "rb") as f:
        raw = f.read()
    network = weights.parse(raw)
    rng = np.random.default_rng(args.seed)
    cases = made_positions(rng) + game_positions(args.games, rng, args.game_cases if args.games else 0)
    relative = os.path.relpath(os.path.abspath(args.weights), os.path.dirname(os.path.abspath(args.out)))
    lines = [FORMAT.rstrip("\n"), f"weights {relative} {weights.checksum(raw[:-4]):08x}"]
    for width, height, stones in cases:
        lines += case_lines(network, width, height, stones)
    with open(args.out, "w") as f:
        f.write("\n".join(lines) + "\n")
    print(f"wrote {len(cases)} cases to {args.out}")


if __name__ == "__main__":
    main(sys.argv[1:])
