#!/usr/bin/python3
"""Writes a copy of a window network weight file with its value scale S
multiplied by a factor, the rest unchanged (the checksum made anew).

The engine's value is z x S; its search margins (static cut-off, futility,
aspiration, the pass) were set on the hand-written evaluation's scale, and
a network fitted to the results has a much narrower one (S about 1030
against the hand-written 2034 for the same fit). Spreading its values
moves them towards what the margins expect; in games at the clock x3
played best of x2, x3 and x4 (trainer/README.md).

    trainer/rescale.py exact15-h16.wnet exact15-h16x3.wnet 3
"""
import argparse
import sys

import weights


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    p.add_argument("source")
    p.add_argument("target")
    p.add_argument("factor", type=float)
    args = p.parse_args()
    if not args.factor > 0:
        sys.exit("rescale: the factor must be above 0")
    try:
        network = weights.read(args.source)
    except (OSError, ValueError) as e:
        sys.exit(f"rescale: {args.source}: {e}")
    old = network.s
    network.s = float(weights.np.float32(old * args.factor))
    weights.write(args.target, network)
    print(f"rescale: {args.target}: S {old:g} -> {network.s:g}")


if __name__ == "__main__":
    main()
