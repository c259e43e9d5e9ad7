#!/usr/bin/python3
"""Writes the engine's agreement cases for a weight file: a handful of
positions, each with the engine's integer value (what the engine's own
accumulator must reproduce exactly) and the float network's z x V.

    trainer/make_fixture.py --weights src/board/weights/exact5.mnet \\
        --samples DATA/exact15.samples --positions DATA/exact15.txt --out tests/data/network_cases.txt

The positions come from a sample file and the text file written beside it
by the exporter (one line a record: width height rule x,y ...). They are
picked among the rules the weights serve: the fewest and the most stones,
and the rest spread over the range of the integer values."""

import argparse
import sys

import numpy as np

import integer_net
import samples


def read_positions(path, wanted):
    """The lines of the positions file at the indices in wanted, and the
    number of lines in all."""
    lines, n = {}, 0
    with open(path) as f:
        for n, line in enumerate(f, 1):
            if n - 1 in wanted:
                lines[n - 1] = line.split()
    return lines, n


def consistent(record, words):
    """The text line describes the record: same board, rule and stones, and
    the side to move is the colour of the next stone."""
    width, height, rule, stones = int(words[0]), int(words[1]), int(words[2]), words[3:]
    black_to_move = len(stones) % 2 == 0
    return ((width, height, rule) == (record["width"], record["height"], record["rule"])
            and len(stones) == record["ply"] and black_to_move == bool(record["flags"] & samples.FLAG_BLACK))


def choose(records, values, count):
    """Indices (into records) of the cases: the fewest and the most stones,
    then values at evenly spaced ranks among the positions with at least the
    median number of features present (those exercise more of the
    accumulator's updates)."""
    ply = records["ply"]
    chosen = list(dict.fromkeys([int(np.argmin(ply)), int(np.argmax(ply))]))
    present = np.count_nonzero(records["counts"], axis=1)
    rich = np.flatnonzero(present >= np.median(present))
    order = rich[np.argsort(values[rich], kind="stable")]
    for q in np.linspace(0, 1, max(count - 2, 0)):
        at = int(round(q * (len(order) - 1)))
        while at < len(order) and int(order[at]) in chosen:  # taken: the next rank up
            at += 1
        if at < len(order):
            chosen.append(int(order[at]))
    return chosen[:count]


def main(argv):
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--weights", required=True)
    p.add_argument("--samples", required=True)
    p.add_argument("--positions", required=True, help="the exporter's --positions-text file for --samples")
    p.add_argument("--out", required=True)
    p.add_argument("--count", type=int, default=12)
    p.add_argument("--seed", type=int, default=1, help="which records are looked at when there are many")
    args = p.parse_args(argv)

    ints, v, rules, checksum = integer_net.read_weights(args.weights)
    floats, _ = integer_net.load_floats(args.weights, ints)
    records = samples.open_samples(args.samples)
    served = np.flatnonzero((1 << records["rule"].astype(np.int64)) & rules)
    if len(served) == 0:
        sys.exit("no position of a rule the weights serve")
    rng = np.random.default_rng(args.seed)
    pool = np.sort(rng.choice(served, min(len(served), 50000), replace=False))
    values = integer_net.integer_values(ints, v, records["counts"][pool])
    picked = pool[choose(records[pool], values, args.count)]

    lines, n = read_positions(args.positions, set(int(i) for i in picked))
    if n != len(records):
        sys.exit(f"{args.positions} has {n} lines for {len(records)} records")
    out = [f"# weights checksum {checksum:08x}"]
    for i in picked:
        record, words = records[i], lines[int(i)]
        if not consistent(record, words):
            sys.exit(f"line {i + 1} of {args.positions} does not describe record {i}")
        counts = record["counts"][None, :]
        value = int(integer_net.integer_values(ints, v, counts)[0])
        floated = float(integer_net.float_logits(floats, counts)[0]) * v
        out.append("case " + " ".join(words))
        out.append(f"expect {value} {floated:.2f}")
    with open(args.out, "w") as f:
        f.write("\n".join(out) + "\n")
    print(f"wrote {len(picked)} cases to {args.out}")


if __name__ == "__main__":
    main(sys.argv[1:])
