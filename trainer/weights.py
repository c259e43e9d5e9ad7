"""The window network's weight file and the value the engine computes from it.

Little-endian: magic "MRWWNET1", u32 version 1, u32 H, u32 K1, u32 K2, u32 Q,
f32 S, u32 rule mask (1 exact five, 2 freestyle, 4 renju, 8 caro), u32 flags
(bit 0: a policy head follows the value head), then A as int16 [66430][H]
(shape id major, 1.0 = Q), then float32 W1 [K1][2H], b1 [K1], W2 [K2][K1],
b2 [K2], w3 [K2], b3 [1], then with the policy head wp [2H], bp [1], then
u32 FNV-1a 32 of every byte before it. The engine sums the int16 rows into
u (int32), clamps each channel to [0, Q], sums the empty squares into P,
and runs the head in float on x = P / (Q x width x height); value = z x S,
the mover's, engine units. The policy score of an empty square s is
wp . a_s + bp, a_s = clamp(u_s, 0, Q) / Q in the mover's frame."""

import argparse
import struct
import sys

import numpy as np

import native
import windows

MAGIC = b"MRWWNET1"
VERSION = 1
HEADER = struct.Struct("<8sIIIIIfII")
HEADER_BYTES = HEADER.size  # 40
DEFAULT_Q = 512
A_INT_LIMIT = 8191  # |A| x 4 fits int16
FLAG_POLICY = 1
MAX_FILE_BYTES = 6 * 1024 * 1024


def head_shapes(h, k1, k2, flags=0):
    """(name, shape) of the float arrays after the table, in file order."""
    shapes = [("w1", (k1, 2 * h)), ("b1", (k1,)), ("w2", (k2, k1)), ("b2", (k2,)), ("w3", (k2,)), ("b3", (1,))]
    if flags & FLAG_POLICY:
        shapes += [("wp", (2 * h,)), ("bp", (1,))]
    return shapes


def quantise_table(table, q=DEFAULT_Q):
    """round(A x Q), clipped so that four of them fit int16."""
    return np.clip(np.round(np.asarray(table, dtype=np.float64) * q), -A_INT_LIMIT, A_INT_LIMIT).astype(np.int16)


class Network:
    """The contents of a weight file: a (int16 [66430][H]), the head
    (float32 arrays by name: the policy's wp and bp among them when flags
    has FLAG_POLICY, which it has when they are given), q, s, rules (mask),
    flags."""

    def __init__(self, a, head, q, s, rules, flags=None):
        self.a = np.asarray(a, dtype=np.int16)
        self.h = self.a.shape[1]
        self.head = {k: np.asarray(v, dtype=np.float32) for k, v in head.items()}
        self.k1 = self.head["b1"].shape[0]
        self.k2 = self.head["b2"].shape[0]
        if flags is None:
            flags = FLAG_POLICY if "wp" in self.head else 0
        self.q, self.s, self.rules, self.flags = int(q), float(np.float32(s)), int(rules), int(flags)

    @property
    def has_policy(self):
        return bool(self.flags & FLAG_POLICY)

    def to_bytes(self):
        if self.a.shape != (windows.SHAPE_COUNT, self.h):
            raise ValueError(f"table of shape {self.a.shape}")
        out = [HEADER.pack(MAGIC, VERSION, self.h, self.k1, self.k2, self.q, self.s, self.rules, self.flags),
               self.a.astype("<i2").tobytes()]
        if set(self.head) != {name for name, _ in head_shapes(self.h, self.k1, self.k2, self.flags)}:
            raise ValueError(f"head arrays {sorted(self.head)} do not fit flags {self.flags}")
        for name, shape in head_shapes(self.h, self.k1, self.k2, self.flags):
            if self.head[name].shape != shape:
                raise ValueError(f"{name} has shape {self.head[name].shape}, expected {shape}")
            out.append(self.head[name].astype("<f4").tobytes())
        body = b"".join(out)
        return body + struct.pack("<I", checksum(body))

    def activations(self, boards):
        """[B][squares][2H] (int64) of boards in the mover's frame
        ([B][rows][columns], walls beyond each board): clamp(u, 0, Q) of
        every empty square, the mover's half first; 0 for the other squares."""
        own, other = native.window_ids(boards)
        empty = (np.asarray(boards) == windows.EMPTY).reshape(len(boards), -1)
        return np.concatenate([np.clip(self.a[ids].sum(axis=2, dtype=np.int64), 0, self.q) * empty[:, :, None]
                               for ids in (own, other)], axis=2)

    def pooled(self, boards):
        """P [B][2H] (int64): per channel, the sum over the empty squares of
        clamp(u, 0, Q), the mover's half first."""
        return self.activations(boards).sum(axis=1)

    def policy_scores(self, boards, activations=None):
        """The policy's score (float64) of every empty square of boards
        [B][rows][columns] in the mover's frame, [B][rows x columns]
        (y x columns + x); -inf for the other squares."""
        a = self.activations(boards) if activations is None else activations
        scores = (a / self.q) @ self.head["wp"].astype(np.float64) + float(self.head["bp"][0])
        return np.where(np.asarray(boards).reshape(len(boards), -1) == windows.EMPTY, scores, -np.inf)

    def values(self, boards, width, height):
        """The engine's value (float64, engine units, the mover's) of boards
        in the mover's frame."""
        area = np.asarray(width, dtype=np.float64) * np.asarray(height, dtype=np.float64)
        return self.logits(self.pooled(boards) / (self.q * area)[:, None]) * self.s

    def logits(self, x):
        w = {k: v.astype(np.float64) for k, v in self.head.items()}
        h1 = np.clip(x @ w["w1"].T + w["b1"], 0, 1)
        h2 = np.clip(h1 @ w["w2"].T + w["b2"], 0, 1)
        return h2 @ w["w3"] + w["b3"][0]


def checksum(data):
    """FNV-1a 32 of data (sequential by nature: a plain loop, a second or
    two for a file of H = 32)."""
    h = 0x811C9DC5
    for byte in data:
        h = ((h ^ byte) * 0x01000193) & 0xFFFFFFFF
    return h


def parse(data):
    """Network of a weight file's bytes; a file the engine would refuse
    raises ValueError with the reason."""
    if len(data) < HEADER_BYTES + 4:
        raise ValueError("shorter than a weight file's header")
    magic, version, h, k1, k2, q, s, rules, flags = HEADER.unpack_from(data)
    if magic != MAGIC:
        raise ValueError("not a window network weight file (bad magic)")
    if version != VERSION:
        raise ValueError(f"version {version}, expected {VERSION}")
    if not (1 <= h <= 64 and 1 <= k1 <= 256 and 1 <= k2 <= 256 and 1 <= q <= A_INT_LIMIT):
        raise ValueError(f"sizes out of range: H {h}, K1 {k1}, K2 {k2}, Q {q}")
    if flags & ~FLAG_POLICY:
        raise ValueError(f"flags {flags}: only bit 0 (the policy head) is known")
    table_bytes = windows.SHAPE_COUNT * h * 2
    head_bytes = 4 * sum(int(np.prod(shape)) for _, shape in head_shapes(h, k1, k2, flags))
    expected = HEADER_BYTES + table_bytes + head_bytes + 4
    if len(data) != expected:
        raise ValueError(f"{len(data)} bytes, the sizes need {expected}")
    if checksum(data[:-4]) != struct.unpack_from("<I", data, len(data) - 4)[0]:
        raise ValueError("checksum mismatch")
    a = np.frombuffer(data, dtype="<i2", count=windows.SHAPE_COUNT * h, offset=HEADER_BYTES)
    head, at = {}, HEADER_BYTES + table_bytes
    for name, shape in head_shapes(h, k1, k2, flags):
        n = int(np.prod(shape))
        head[name] = np.frombuffer(data, dtype="<f4", count=n, offset=at).reshape(shape)
        at += 4 * n
    return Network(a.reshape(windows.SHAPE_COUNT, h), head, q, s, rules, flags)


def read(path):
    with open(path, "rb") as f:
        return parse(f.read())


def write(path, network):
    data = network.to_bytes()
    if len(data) > MAX_FILE_BYTES:
        raise ValueError(f"{len(data)} bytes: beyond the 6 MB a weight file may take")
    with open(path, "wb") as f:
        f.write(data)
    return data


def with_policy_of(donor, network):
    """network with donor's policy head (wp, bp). The policy reads the
    table, so the two tables (and Q) must be the same; the value heads and S
    may differ (a copy whose S is scaled, say). ValueError otherwise."""
    if not donor.has_policy:
        raise ValueError("the donor has no policy head")
    if donor.q != network.q or donor.a.shape != network.a.shape or not np.array_equal(donor.a, network.a):
        raise ValueError("the tables differ: the policy head belongs to the donor's table")
    value = {k: v for k, v in network.head.items() if k not in ("wp", "bp")}
    return Network(network.a, {**value, "wp": donor.head["wp"], "bp": donor.head["bp"]}, network.q, network.s,
                   network.rules)


def main(argv):
    p = argparse.ArgumentParser(description="puts the policy head of one weight file on another of the same table")
    p.add_argument("--policy-of", required=True, help="the weight file whose policy head is taken")
    p.add_argument("--onto", required=True, help="the weight file that gets it (same table and Q)")
    p.add_argument("--out", required=True)
    args = p.parse_args(argv)
    donor, network = read(args.policy_of), read(args.onto)
    try:
        out = with_policy_of(donor, network)
    except ValueError as fault:
        sys.exit(f"{args.onto}: {fault}")
    same_value = all(np.array_equal(donor.head[k], network.head[k]) for k, _ in head_shapes(network.h, network.k1,
                                                                                             network.k2))
    data = write(args.out, out)
    print(f"tables identical (H {network.h}, Q {network.q}); value heads {'identical' if same_value else 'differ'}; "
          f"S {donor.s:.4f} -> {network.s:.4f} (x {network.s / donor.s:.4f}); wrote {args.out} ({len(data)} bytes, "
          f"checksum {checksum(data[:-4]):08x})")


if __name__ == "__main__":
    main(sys.argv[1:])
