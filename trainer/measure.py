#!/usr/bin/python3
"""Held-out losses of the evaluations side by side, on the positions the
trainer holds out (every game whose id is a multiple of 10, each position
first in its file), and the accuracy of the policies beside the engine's
move order:

    trainer/measure.py --data DATA/exact15-*.games --eval DATA/exact15.eval --nets a.wnet b.wnet \
        --order DATA/held.order

Rows: a constant (the training mean of the results, and of the scores'
sigmoid for the second column), the search's own sigmoid(score / S),
the hand-written evaluation's sigmoid(eval / S) (from `morrow-selfplay
export-eval` of the same games files in the same order; with the S fitted
to the search's scores and with its own), and each weight file as the engine
computes it. Columns: the squared error against the games' results and
against the search's sigmoid(score / S), S fitted to the training results.

With --order (`morrow-selfplay export-order` of the games, --every 10 for the
held-out games alone) the policy heads' top-1 and top-3 accuracy against the
search's best move are printed beside the move picker's order at the root
(fresh tables): its first quiet move (the first of its quiet stage), its
first move of any stage, and for the policy also the best-scored of the
picker's quiet-stage moves (what ordering that stage by the policy hands
out first), on the positions whose best move is among the picker's
quiet-stage moves, on those whose best move is quiet by its class (the
mover's cell class at most 2, ClassThreeCombo) and on all."""

import argparse
import struct
import sys

import numpy as np

import native
import orders
import positions as data
import train
import weights

EVAL_MAGIC = b"MRWEVAL1"
EVAL_HEADER = struct.Struct("<8sIIQ")
EVAL_RECORD = np.dtype([("value", "<i4"), ("flags", "u1"), ("reserved", "u1", (3,))])
EVAL_QUIET = 1


def read_eval(path, expected):
    """The records of an evaluation file, one per searched position; its
    count must be expected (the positions of the games files it was made of)."""
    with open(path, "rb") as f:
        raw = f.read()
    magic, version, record_bytes, count = EVAL_HEADER.unpack_from(raw)
    if magic != EVAL_MAGIC or version != 1 or record_bytes != EVAL_RECORD.itemsize:
        raise ValueError(f"{path}: not an evaluation file of version 1")
    if count != expected or len(raw) != EVAL_HEADER.size + count * EVAL_RECORD.itemsize:
        raise ValueError(f"{path}: {count} records for {expected} positions")
    return np.frombuffer(raw, dtype=EVAL_RECORD, offset=EVAL_HEADER.size)


class Orders:
    """The picker's root orders of an export-order file, by position:
    key (seed, game index, ply) -> (flags, best move's class, the squares
    handed out before the quiet stage, the quiet stage's squares)."""

    def __init__(self, path):
        f = orders.OrderFile(path)
        self.records = {}
        for k in range(len(f)):
            self.records.setdefault((int(f.seed[k]), int(f.index[k]), int(f.ply[k])),
                                    (int(f.flags[k]), int(f.best_class[k]), f.before_squares(k), f.quiet_squares(k)))

    def of(self, positions):
        """The records of the positions, in their order (KeyError for one
        the file has not)."""
        g = positions.games.game[positions.index]
        seeds, indices = positions.games.seed[g], positions.games.index[g]
        return [self.records[(int(s), int(i), int(p))] for s, i, p in zip(seeds, indices, positions.ply)]


# The rank given to a move that is not among the moves ranked: past any top-k.
NOT_RANKED = 1 << 30


def order_table(held, records, nets):
    """Lines of top-1 and top-3 accuracy of the picker's first quiet move,
    its first move of any stage and each policy (nets: (name, ranks of the
    labelled moves among the empty squares, ranks among the picker's
    quiet-stage moves)), on three sets of the labelled positions: those
    whose best move is among the picker's quiet-stage moves (where the
    order of the quiet stage decides), those whose best move is quiet by
    its class, and all (forced replies and threats among them)."""
    move, labelled = held.move, held.labelled
    quiet_stage = [r[3] for r in records]
    any_stage = [np.concatenate([r[2], r[3]]) for r in records]
    in_stage = np.array([m in stage for m, stage in zip(move, quiet_stage)]) & labelled
    quiet = np.array([r[1] <= orders.QUIET_CLASS for r in records]) & labelled
    sets = [("best in quiet stage", in_stage), ("quiet best", quiet), ("all", labelled)]

    def found(lists, k):
        return np.array([m in lst[:k] for m, lst in zip(move, lists)])
    rows = [("the picker's first quiet move (fresh tables)", found(quiet_stage, 1), found(quiet_stage, 3)),
            ("the picker's first move, any stage", found(any_stage, 1), found(any_stage, 3))]
    for name, rank, among_quiet in nets:
        rows.append((f"{name}: policy over the empty squares", rank == 0, rank < 3))
        rows.append((f"{name}: policy over the picker's quiet stage", among_quiet == 0, among_quiet < 3))
    defending = int(sum(1 for r in records if r[0] & orders.DEFENCE))
    lines = [f"{int(labelled.sum())} labelled held-out positions: {int(in_stage.sum())} with the best move in the "
             f"picker's quiet stage, {int(quiet.sum())} with a quiet best move (class <= {orders.QUIET_CLASS}); "
             f"{defending} must defend (no quiet stage), "
             f"{int(sum(1 for r in records if r[0] & orders.NO_QUIET_STAGE))} end before the quiet stage",
             f"{'top-1 / top-3 accuracy':<56s}" + "".join(f"{name:>22s}" for name, _ in sets)]
    for name, top1, top3 in rows:
        lines.append(f"{name:<56s}" + "".join(f"{top1[kept].mean():>13.4f} / {top3[kept].mean():.4f}"
                                              for _, kept in sets))
    return lines


def quiet_stage_ranks(scores, records, move, columns):
    """The rank of the labelled move among the picker's quiet-stage moves
    ordered by the policy's scores (a tie against it; NOT_RANKED when the
    move is not in the stage)."""
    out = np.empty(len(records), dtype=np.int64)
    for k, (record, m) in enumerate(zip(records, move)):
        stage = record[3].astype(np.int64)
        if m not in stage:
            out[k] = NOT_RANKED
            continue
        s = scores[k][(stage % 32) * columns + stage // 32]
        mine = scores[k][(m % 32) * columns + m // 32]
        out[k] = int((s >= mine).sum()) - 1
    return out


def row(name, p, held, scores, p_scores=None):
    """A line of the table: p against the results, and p_scores (p when
    not given) against the search's scores."""
    p_scores = p if p_scores is None else p_scores
    return f"{name:<44s} {train.mse(p, held.result):.6f}  {train.mse(p_scores, scores):.6f}"


def main(argv):
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--data", nargs="+", required=True, help="games files")
    p.add_argument("--eval", help="morrow-selfplay export-eval of the same files, in the same order")
    p.add_argument("--nets", nargs="*", default=[], help="weight files")
    p.add_argument("--order", help="morrow-selfplay export-order of the games (at least the held-out ones)")
    p.add_argument("--threads", type=int, default=2)
    p.add_argument("--rules", default="exact5")
    args = p.parse_args(argv)
    native.set_threads(args.threads)
    rules = {int(r) for r in data.games_file.parse_rules(args.rules)}
    training, held = data.load(args.data, rules=rules)
    scale = data.fit_scale(training.score, training.result)
    scores = data.sigmoid(held.score / scale)
    quiet = None
    print(f"{len(training)} training positions, {len(held)} held out; S = {scale:.1f}")
    print(f"{'':<44s} {'results':>8s}  {'scores':>8s}")
    constant = np.ones(len(held))
    lines = [row("a constant (the training means)", constant * training.result.mean(), held, scores,
                 constant * data.sigmoid(training.score / scale).mean()),
             row("the search, sigmoid(score / S)", scores, held, scores)]
    if args.eval:
        records = read_eval(args.eval, len(training.games))
        hand = records["value"][held.index].astype(np.float64)
        own_scale = data.fit_scale(records["value"][training.index].astype(np.float64), training.result)
        quiet = (records["flags"][held.index] & EVAL_QUIET) != 0
        lines.append(row("hand-written, sigmoid(eval / S)", data.sigmoid(hand / scale), held, scores))
        lines.append(row(f"hand-written, sigmoid(eval / {own_scale:.0f}) (own S)", data.sigmoid(hand / own_scale),
                         held, scores))
    records = Orders(args.order).of(held) if args.order else None
    policies = []
    for path in args.nets:
        network = weights.read(path)
        out, stage_ranks = train.quantised_outputs(network, held), []
        if records is not None and network.has_policy:
            for start in range(0, len(held), 4096):
                rows = np.arange(start, min(start + 4096, len(held)))
                boards, _, _ = held.boards(rows)
                stage_ranks.append(quiet_stage_ranks(network.policy_scores(boards), records[start:start + len(rows)],
                                                     held.move[rows], boards.shape[2]))
            policies.append((path, out.rank, np.concatenate(stage_ranks)))
        lines.append(row(f"{path} (H {network.h}, {network.k1}x{network.k2})", data.sigmoid(out.z / network.s),
                         held, scores))
    print("\n".join(lines))
    if quiet is not None:
        print(f"quiet positions only ({int(quiet.sum())}): hand-written {train.mse(data.sigmoid(hand / scale)[quiet], held.result[quiet]):.6f} "
              f"{train.mse(data.sigmoid(hand / scale)[quiet], scores[quiet]):.6f}")
    if records is not None:
        print("\n".join(order_table(held, records, policies)))


if __name__ == "__main__":
    main(sys.argv[1:])
