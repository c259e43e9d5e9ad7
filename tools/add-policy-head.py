#!/usr/bin/python3
"""Writes a copy of a window network weight file with a hand-set policy head
appended (flags bit 0, wp and bp after the value head, the checksum made
anew): every channel of the mover's half weighs --own, every channel of the
other side's half --other, and bp is --bias. It stands in for a trained
policy head so that the engine's ordering by policy can be built, tested and
timed; such a policy orders the squares by how much their window shapes
excite the table, nothing learned about moves.

    tools/add-policy-head.py /work/nets/exact15-h16.wnet /tmp/exact15-h16-policy.wnet --own 0.25 --other 0.25
"""
import argparse
import struct
import sys

HEADER = 40
SHAPES = 66430


def fnv1a(data):
    h = 0x811C9DC5
    for b in data:
        h = ((h ^ b) * 0x01000193) & 0xFFFFFFFF
    return h


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    p.add_argument("source")
    p.add_argument("target")
    p.add_argument("--own", type=float, default=0.25, help="wp of each channel of the mover's half")
    p.add_argument("--other", type=float, default=0.25, help="wp of each channel of the other side's half")
    p.add_argument("--bias", type=float, default=0.0, help="bp")
    args = p.parse_args()

    data = bytearray(open(args.source, "rb").read())
    if data[:8] != b"MRWWNET1" or len(data) < HEADER + 4:
        sys.exit(f"{args.source}: not a window network weight file")
    version, h, k1, k2, q = struct.unpack_from("<5I", data, 8)
    flags = struct.unpack_from("<I", data, 36)[0]
    head = k1 * 2 * h + k1 + k2 * k1 + k2 + k2 + 1
    if len(data) != HEADER + 2 * SHAPES * h + 4 * head + 4 or fnv1a(data[:-4]) != struct.unpack_from("<I", data, len(data) - 4)[0]:
        sys.exit(f"{args.source}: its length or checksum is not that of a file without a policy head")
    if flags & 1:
        sys.exit(f"{args.source}: it has a policy head already")
    out = data[:-4]
    struct.pack_into("<I", out, 36, flags | 1)
    out += struct.pack(f"<{2 * h + 1}f", *([args.own] * h + [args.other] * h + [args.bias]))
    out += struct.pack("<I", fnv1a(out))
    with open(args.target, "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main()
