"""The window network's weight file and the value the engine computes from it.

Little-endian: magic "MRWWNET1", u32 version 1, u32 H, u32 K1, u32 K2, u32 Q,
f32 S, u32 rule mask (1 exact five, 2 freestyle, 4 renju, 8 caro), u32 flags
(bit 0: a policy head follows; none is written yet), then A as int16
[66430][H] (shape id major, 1.0 = Q), then float32 W1 [K1][2H], b1 [K1], W2
[K2][K1], b2 [K2], w3 [K2], b3 [1], then u32 FNV-1a 32 of every byte before
it. The engine sums the int16 rows into u (int32), clamps each channel to
[0, Q], sums the empty squares into P, and runs the head in float on
x = P / (Q x width x height); value = z x S, the mover's, engine units."""

import struct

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


def head_shapes(h, k1, k2):
    return [("w1", (k1, 2 * h)), ("b1", (k1,)), ("w2", (k2, k1)), ("b2", (k2,)), ("w3", (k2,)), ("b3", (1,))]


def quantise_table(table, q=DEFAULT_Q):
    """round(A x Q), clipped so that four of them fit int16."""
    return np.clip(np.round(np.asarray(table, dtype=np.float64) * q), -A_INT_LIMIT, A_INT_LIMIT).astype(np.int16)


class Network:
    """The contents of a weight file: a (int16 [66430][H]), the head
    (float32 arrays by name), q, s, rules (mask), flags."""

    def __init__(self, a, head, q, s, rules, flags=0):
        self.a = np.asarray(a, dtype=np.int16)
        self.h = self.a.shape[1]
        self.head = {k: np.asarray(v, dtype=np.float32) for k, v in head.items()}
        self.k1 = self.head["b1"].shape[0]
        self.k2 = self.head["b2"].shape[0]
        self.q, self.s, self.rules, self.flags = int(q), float(np.float32(s)), int(rules), int(flags)

    def to_bytes(self):
        if self.a.shape != (windows.SHAPE_COUNT, self.h):
            raise ValueError(f"table of shape {self.a.shape}")
        out = [HEADER.pack(MAGIC, VERSION, self.h, self.k1, self.k2, self.q, self.s, self.rules, self.flags),
               self.a.astype("<i2").tobytes()]
        for name, shape in head_shapes(self.h, self.k1, self.k2):
            if self.head[name].shape != shape:
                raise ValueError(f"{name} has shape {self.head[name].shape}, expected {shape}")
            out.append(self.head[name].astype("<f4").tobytes())
        body = b"".join(out)
        return body + struct.pack("<I", checksum(body))

    def pooled(self, boards):
        """P [B][2H] (int64) of boards in the mover's frame ([B][rows][columns],
        walls beyond each board): per channel, the sum over the empty squares
        of clamp(u, 0, Q), the mover's half first."""
        own, other = native.window_ids(boards)
        a = self.a.astype(np.int64)
        empty = (np.asarray(boards) == windows.EMPTY).reshape(len(boards), -1)
        return np.concatenate([(np.clip(a[ids].sum(axis=2), 0, self.q) * empty[:, :, None]).sum(axis=1)
                               for ids in (own, other)], axis=1)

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
    if flags & FLAG_POLICY:
        raise ValueError("a policy head is not read yet")
    table_bytes = windows.SHAPE_COUNT * h * 2
    head_bytes = 4 * sum(int(np.prod(shape)) for _, shape in head_shapes(h, k1, k2))
    expected = HEADER_BYTES + table_bytes + head_bytes + 4
    if len(data) != expected:
        raise ValueError(f"{len(data)} bytes, the sizes need {expected}")
    if checksum(data[:-4]) != struct.unpack_from("<I", data, len(data) - 4)[0]:
        raise ValueError("checksum mismatch")
    a = np.frombuffer(data, dtype="<i2", count=windows.SHAPE_COUNT * h, offset=HEADER_BYTES)
    head, at = {}, HEADER_BYTES + table_bytes
    for name, shape in head_shapes(h, k1, k2):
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
