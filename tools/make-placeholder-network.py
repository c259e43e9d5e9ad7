#!/usr/bin/python3
"""Writes a placeholder weight file of the line-window evaluation network:
seeded random weights of the right shapes (H 16, K1 and K2 32, Q 512, S 1000,
exact five), the same bytes on every run. It stands in for trained weights
so that the engine's network code can be built, tested and timed; it plays
no better than chance.

    tools/make-placeholder-network.py src/board/weights/exact5.mnet
"""
import random
import struct
import sys

SHAPES = 66430
H, K1, K2, Q, S = 16, 32, 32, 512, 1000.0
RULES, FLAGS = 1, 0


def fnv1a(data):
    h = 0x811C9DC5
    for b in data:
        h = ((h ^ b) * 0x01000193) & 0xFFFFFFFF
    return h


def main(path):
    rng = random.Random(1)
    out = bytearray(b"MRWWNET1")
    out += struct.pack("<5If2I", 1, H, K1, K2, Q, S, RULES, FLAGS)
    # Table entries within a quarter of 1.0, so that the four directions'
    # sum spans the clipped range.
    out += struct.pack(f"<{SHAPES * H}h", *(rng.randint(-Q // 4, Q // 4) for _ in range(SHAPES * H)))
    F = 2 * H
    head = []
    head += [rng.gauss(0, 1 / F ** 0.5) for _ in range(K1 * F)] + [rng.gauss(0, 0.1) for _ in range(K1)]
    head += [rng.gauss(0, 1 / K1 ** 0.5) for _ in range(K2 * K1)] + [rng.gauss(0, 0.1) for _ in range(K2)]
    head += [rng.gauss(0, 0.2) for _ in range(K2)] + [0.0]
    out += struct.pack(f"<{len(head)}f", *head)
    out += struct.pack("<I", fnv1a(out))
    with open(path, "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main(sys.argv[1])
