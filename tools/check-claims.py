#!/usr/bin/env python3
"""Checks a match's proven scores and fives against the rule, read literally.

    tools/check-claims.py --rule R --record games.tsv --data positions.tsv

Reads what morrow-match wrote with --record (every game's stones) and
--data (every searched position with the mover's score and the game's
result for the mover) and counts:

  claims   scores +M (a proven win for the mover) in games the mover did not
           win, and -M (a proven loss) in games the mover did not lose;
  misses   moves that leave a five the mover could make (the rule's winning
           line through one more stone) unplayed, and moves after which the
           opponent can make a five although some move would have stopped
           every five of the opponent (and the mover had none of its own);
  wins     games won after the winner's search first proved the win, and
           how many moves before the end that was;
  fives    how the games' last fives lie: open, one end blocked by the other
           player, at the edge.

The rules are INFO RULE values: 0 five or more, 1 exactly five, 4 renju
(black exactly five, white five or more; forbidden points are not judged
here) and 8 caro (exactly five, not blocked at both ends by the other
player's stones; the edge blocks nothing). Prints the counts and each
contradicted claim and miss; exits with 1 when there is any.
"""

import argparse
import collections
import sys

STEPS = ((1, 0), (0, 1), (1, 1), (1, -1))


def parse_stones(text):
    return [tuple(int(v) for v in s.split(",")) for s in text.split()] if text.strip() else []


class Board:
    def __init__(self, size, rule):
        self.size = size
        self.rule = rule
        self.cells = {}

    def on_board(self, x, y):
        return 0 <= x < self.size and 0 <= y < self.size

    def free(self, x, y):
        return self.on_board(x, y) and (x, y) not in self.cells

    def line_through(self, x, y, player, step):
        """The run of player's stones through (x, y) along step and the cells at its ends."""
        run = 1
        ends = []
        for sign in (1, -1):
            cx, cy = x + sign * step[0], y + sign * step[1]
            while self.on_board(cx, cy) and self.cells.get((cx, cy)) == player:
                run += 1
                cx, cy = cx + sign * step[0], cy + sign * step[1]
            ends.append((cx, cy))
        return run, ends

    def five_at(self, x, y, player, black):
        """Whether player's stone on (x, y) (placed) completes a winning line."""
        for step in STEPS:
            run, ends = self.line_through(x, y, player, step)
            if self.rule == 0 or (self.rule == 4 and player != black):
                if run >= 5:
                    return True
                continue
            if run != 5:
                continue
            if self.rule == 8:
                blocked = sum(1 for e in ends if self.on_board(*e) and self.cells.get(e) not in (None, player))
                if blocked == 2:
                    continue
            return True
        return False

    def five_squares(self, player, black):
        squares = []
        for x in range(self.size):
            for y in range(self.size):
                if (x, y) in self.cells:
                    continue
                self.cells[(x, y)] = player
                if self.five_at(x, y, player, black):
                    squares.append((x, y))
                del self.cells[(x, y)]
        return squares

    def stops_every_five(self, stone, player, opponent, black):
        """Whether player's stone leaves the opponent no five."""
        self.cells[stone] = player
        left = self.five_squares(opponent, black)
        del self.cells[stone]
        return not left

    def end_kind(self, x, y, player):
        """How the winning five through (x, y) lies: 'open', 'one end blocked' or 'edge'."""
        for step in STEPS:
            run, ends = self.line_through(x, y, player, step)
            if run < 5:
                continue
            kinds = ["edge" if not self.on_board(*e) else "stone" if e in self.cells else "empty" for e in ends]
            if "edge" in kinds:
                return "edge"
            return "one end blocked" if "stone" in kinds else "open"
        return "none"


def read_rows(path):
    with open(path) as f:
        return [line.rstrip("\n").split("\t") for line in f if line.strip() and not line.startswith("#")]


def check_data(rows, report):
    """Claims: +M where the mover did not win, -M where it did not lose."""
    wins = losses = 0
    games = []  # per game: (first win claim index of the winner, positions)
    previous = None
    for size, rule, stones, move, score, result in rows:
        if previous is None or stones != previous:
            games.append([])
        games[-1].append((score, result))
        previous = (stones + " " + move).strip()
        if score.startswith("+M"):
            wins += 1
            if result != "1":
                report.append(f"claimed win not won: {stones} -> {move} score {score} result {result}")
        elif score.startswith("-M"):
            losses += 1
            if result != "0":
                report.append(f"claimed loss not lost: {stones} -> {move} score {score} result {result}")
    found = collections.Counter()
    for game in games:
        for i, (score, result) in enumerate(game):
            if score.startswith("+M") and result == "1":
                found[(len(game) - i + 1) // 2] += 1
                break
    return wins, losses, found, len(games)


def check_record(rows, size, rule, report):
    missed_fives = missed_blocks = 0
    ends = collections.Counter()
    for row in rows:
        game, opening, moves, outcome, end = row[0], parse_stones(row[3]), parse_stones(row[4]), row[5], row[6]
        board = Board(size, rule)
        sequence = opening + moves
        for i, (x, y) in enumerate(sequence):
            player = 1 if i % 2 == 0 else 2
            other = 3 - player
            if i >= len(opening):
                own = board.five_squares(player, 1)
                if own and (x, y) not in own:
                    missed_fives += 1
                    report.append(f"game {game} move {i + 1}: ({x},{y}) leaves the five on {own[0]} unplayed")
            board.cells[(x, y)] = player
            if board.five_at(x, y, player, 1):
                if i != len(sequence) - 1:
                    report.append(f"game {game} move {i + 1}: a five before the end")
                ends[board.end_kind(x, y, player)] += 1
                break
            if i < len(opening) or i == len(sequence) - 1:
                continue
            threats = board.five_squares(other, 1)
            if threats:
                del board.cells[(x, y)]
                could = [s for s in candidates(board, threats) if board.stops_every_five(s, player, other, 1)]
                board.cells[(x, y)] = player
                if could:
                    missed_blocks += 1
                    report.append(f"game {game} move {i + 1}: ({x},{y}) leaves a five on {threats[0]}, {could[0]} stops it")
        if end == "five" and outcome == "1/2-1/2":
            report.append(f"game {game}: ended by a five without a winner")
    return missed_fives, missed_blocks, ends


def candidates(board, threats):
    """Stones that may stop the fives: their squares and the cells beside their lines."""
    near = set()
    for (x, y) in threats:
        for dx in range(-5, 6):
            for dy in range(-5, 6):
                if board.free(x + dx, y + dy) and (dx == 0 or dy == 0 or abs(dx) == abs(dy)):
                    near.add((x + dx, y + dy))
    return sorted(near)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--rule", type=int, required=True, choices=(0, 1, 4, 8))
    parser.add_argument("--size", type=int, default=15)
    parser.add_argument("--record", required=True)
    parser.add_argument("--data", required=True)
    args = parser.parse_args()

    report = []
    records = read_rows(args.record)
    missed_fives, missed_blocks, ends = check_record(records, args.size, args.rule, report)
    wins, losses, found, data_games = check_data(read_rows(args.data), report)
    claims = sum(1 for line in report if line.startswith("claimed"))
    for line in report:
        print(line)
    print(f"games {len(records)} (with positions {data_games}); proven wins claimed {wins}, proven losses {losses}, "
          f"contradicted {claims}")
    print(f"missed fives {missed_fives}, missed blocks {missed_blocks}")
    print("forced wins found (moves from the first proof to the five): " +
          (", ".join(f"{moves}: {count}" for moves, count in sorted(found.items())) or "none") +
          f"; {sum(found.values())} games")
    print("last fives: " + ", ".join(f"{kind} {count}" for kind, count in sorted(ends.items())))
    return 1 if report else 0


if __name__ == "__main__":
    sys.exit(main())
