#!/usr/bin/python3
"""Held-out losses of the evaluations side by side, on the positions the
trainer holds out (every game whose id is a multiple of 10, each position
first in its file):

    trainer/measure.py --data DATA/exact15-*.games --eval DATA/exact15.eval --nets a.wnet b.wnet

Rows: a constant (the training mean of the results, and of the scores'
sigmoid for the second column), the search's own sigmoid(score / S),
the hand-written evaluation's sigmoid(eval / S) (from `morrow-selfplay
export-eval` of the same games files in the same order; with the S fitted
to the search's scores and with its own), and each weight file as the engine
computes it. Columns: the squared error against the games' results and
against the search's sigmoid(score / S), S fitted to the training results."""

import argparse
import struct
import sys

import numpy as np

import native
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
    p.add_argument("--threads", type=int, default=4)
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
    for path in args.nets:
        network = weights.read(path)
        values = train.quantised_values(network, held)
        lines.append(row(f"{path} (H {network.h}, {network.k1}x{network.k2})", data.sigmoid(values / network.s),
                         held, scores))
    print("\n".join(lines))
    if quiet is not None:
        print(f"quiet positions only ({int(quiet.sum())}): hand-written {train.mse(data.sigmoid(hand / scale)[quiet], held.result[quiet]):.6f} "
              f"{train.mse(data.sigmoid(hand / scale)[quiet], scores[quiet]):.6f}")


if __name__ == "__main__":
    main(sys.argv[1:])
