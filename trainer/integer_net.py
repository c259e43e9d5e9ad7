"""The evaluation network as the engine holds it: quantised weights, the
weight file, and the engine's integer inference reproduced bit for bit.

Scales: the accumulator and the activations count 1.0 as QA = 127, the
hidden weights 1.0 as QB = 64, so a hidden layer's sum is in QA * QB units
and a shift by 6 (a floor division by 64) brings it back to QA units. The
output is in QA * QB = 8128 units per unit of the logit z; the engine's value
is out * V / 8128 truncated toward zero, V the weight file's valuePerLogit."""

import os
import struct

import numpy as np

from samples import FEATURES, mirror_permutation

QA = 127
QB = 64
OUT_SCALE = QA * QB  # 8128
HIDDEN_LIMIT = 127 / QB  # the largest hidden weight an int8 holds
ACC_LIMIT = 16000  # the extreme true accumulator sum an exported net may reach

MAGIC = b"MORROWNN"
VERSION = 1
HEADER_BYTES = 48

# Payload order and integer type of each tensor.
LAYOUT = [("w1", "<i2"), ("b1", "<i2"), ("w2", "i1"), ("b2", "<i4"),
          ("w3", "i1"), ("b3", "<i4"), ("w4", "<i2"), ("b4", "<i4")]


def shapes(features, h, l1, l2):
    return {"w1": (features, h), "b1": (h,), "w2": (l1, 2 * h), "b2": (l1,),
            "w3": (l2, l1), "b3": (l2,), "w4": (l2,), "b4": ()}


def fnv1a(data):
    """FNV-1a 32-bit, the weight file's payload checksum."""
    h = 0x811C9DC5
    for byte in data:
        h = ((h ^ byte) * 0x01000193) & 0xFFFFFFFF
    return h


def quantise(floats):
    """Float weights (dict of numpy arrays: w1 [F][H], b1 [H], w2 [L1][2H],
    b2, w3 [L2][L1], b3, w4 [L2], b4 scalar) -> the engine's integers."""
    def rounded(a, scale, lo, hi):
        return np.clip(np.round(np.asarray(a, dtype=np.float64) * scale), lo, hi).astype(np.int64)

    i16, i32 = (-32768, 32767), (-2**31, 2**31 - 1)
    return {
        "w1": rounded(floats["w1"], QA, *i16),
        "b1": rounded(floats["b1"], QA, *i16),
        "w2": rounded(floats["w2"], QB, -127, 127),
        "b2": rounded(floats["b2"], QA * QB, *i32),
        "w3": rounded(floats["w3"], QB, -127, 127),
        "b3": rounded(floats["b3"], QA * QB, *i32),
        "w4": rounded(floats["w4"], QB, *i16),
        "b4": rounded(floats["b4"], QA * QB, *i32),
    }


def centre_output_bias(ints, floats, counts):
    """Moves B4 by the mean difference between the float net's output and the
    integer one over rows of counts: the rounding of the output weights (1/64
    each) otherwise shifts every value by about the same amount."""
    shift = np.mean(float_logits(floats, counts) * OUT_SCALE - integer_outputs(ints, counts))
    return dict(ints, b4=ints["b4"] + int(np.round(shift)))


def dequantise(ints):
    """The float weights the integers stand for (what the integer net
    computes, without the rounding of its activations)."""
    scale = {"w1": QA, "b1": QA, "w2": QB, "b2": QA * QB, "w3": QB, "b3": QA * QB, "w4": QB, "b4": QA * QB}
    return {k: np.asarray(v, dtype=np.float64) / scale[k] for k, v in ints.items()}


def net_shape(ints):
    features, h = ints["w1"].shape
    return features, h, ints["w2"].shape[0], ints["w3"].shape[0]


def weight_file_bytes(ints, value_per_logit, rules):
    features, h, l1, l2 = net_shape(ints)
    expected = shapes(features, h, l1, l2)
    payload = b""
    for name, dtype in LAYOUT:
        a = np.asarray(ints[name])
        if a.shape != expected[name]:
            raise ValueError(f"{name} has shape {a.shape}, expected {expected[name]}")
        info = np.iinfo(np.dtype(dtype))
        if a.size and (a.min() < info.min or a.max() > info.max):
            raise ValueError(f"{name} does not fit {np.dtype(dtype).name}")
        payload += a.astype(dtype).tobytes()
    header = MAGIC + struct.pack("<IIIIIiIIII", VERSION, features, h, l1, l2, int(value_per_logit), rules,
                                 len(payload), fnv1a(payload), 0)
    assert len(header) == HEADER_BYTES
    return header + payload


def write_weights(path, ints, value_per_logit, rules):
    data = weight_file_bytes(ints, value_per_logit, rules)
    with open(path, "wb") as f:
        f.write(data)
    return data


def parse_weights(data):
    """bytes of a weight file -> (ints, valuePerLogit, rules, checksum); a
    file the engine would refuse raises ValueError."""
    if len(data) < HEADER_BYTES or data[:8] != MAGIC:
        raise ValueError("not a weight file")
    version, features, h, l1, l2, v, rules, payload_bytes, checksum, _ = struct.unpack_from("<IIIIIiIIII", data, 8)
    if version != VERSION:
        raise ValueError(f"weight file version {version}, expected {VERSION}")
    if features != FEATURES:
        raise ValueError(f"weight file has {features} features, expected {FEATURES}")
    expected = shapes(features, h, l1, l2)
    size = sum(int(np.prod(expected[n])) * np.dtype(t).itemsize for n, t in LAYOUT)
    payload = data[HEADER_BYTES:]
    if payload_bytes != size or len(payload) != size:
        raise ValueError(f"payload of {len(payload)} bytes (header says {payload_bytes}), shape needs {size}")
    if fnv1a(payload) != checksum:
        raise ValueError("weight file checksum mismatch")
    ints, at = {}, 0
    for name, dtype in LAYOUT:
        n = int(np.prod(expected[name]))
        ints[name] = np.frombuffer(payload, dtype=dtype, count=n, offset=at).astype(np.int64).reshape(expected[name])
        at += n * np.dtype(dtype).itemsize
    return ints, v, rules, checksum


def read_weights(path):
    with open(path, "rb") as f:
        return parse_weights(f.read())


def float_path(weights_path):
    """Where the trainer keeps a weight file's float weights: NAME.float.npz."""
    return os.path.splitext(weights_path)[0] + ".float.npz"


def load_floats(weights_path, ints):
    """The float weights of a weight file and where they came from: the
    trainer's file beside it, else the dequantised integers."""
    try:
        stored = np.load(float_path(weights_path))
    except FileNotFoundError:
        return dequantise(ints), "the dequantised integer weights"
    return {k: stored[k] for k in shapes(*net_shape(ints))}, float_path(weights_path)


def accumulators(ints, counts):
    """The true (unwrapped) accumulator sums of both points of view, int64
    [N][H] each: B1 + counts @ W1, the other side's from the mirrored counts."""
    counts = np.asarray(counts)
    perm = mirror_permutation()
    mine = ints["b1"] + _exact_matmul(counts, ints["w1"])
    other = ints["b1"] + _exact_matmul(counts[:, perm], ints["w1"])
    return mine, other


def _exact_matmul(a, b):
    # Integer products summed in float64 are exact while every partial sum
    # stays below 2**53 (here below 2**40), and float64 goes through BLAS.
    return (np.asarray(a, dtype=np.float64) @ np.asarray(b, dtype=np.float64)).astype(np.int64)


def _wrap16(a):
    # The engine adds into int16 with wrapping; modular sums do not depend on
    # the order of the adds, so this is what any update path leaves.
    return ((a + 32768) & 0xFFFF) - 32768


def _trunc_div(a, b):
    q = np.abs(a) // b
    return np.where(a < 0, -q, q)


def integer_outputs(ints, counts):
    """The engine's output sum `out` (QA * QB units of z) for rows of counts
    from the side to move's point of view, int64 [N]."""
    mine, other = accumulators(ints, counts)
    x = np.clip(np.concatenate([_wrap16(mine), _wrap16(other)], axis=1), 0, QA)
    h1 = np.clip((ints["b2"] + _exact_matmul(x, ints["w2"].T)) >> 6, 0, QA)
    h2 = np.clip((ints["b3"] + _exact_matmul(h1, ints["w3"].T)) >> 6, 0, QA)
    return ints["b4"] + _exact_matmul(h2, ints["w4"])


def integer_values(ints, value_per_logit, counts):
    """The engine's value (C++ int arithmetic: the product in 64 bits, the
    division truncating toward zero) for rows of counts."""
    return _trunc_div(integer_outputs(ints, counts) * int(value_per_logit), OUT_SCALE)


def float_logits(floats, counts):
    """z of the float network for rows of counts, in float64."""
    counts = np.asarray(counts, dtype=np.float64)
    perm = mirror_permutation()
    mine = np.clip(floats["b1"] + counts @ floats["w1"], 0, 1)
    other = np.clip(floats["b1"] + counts[:, perm] @ floats["w1"], 0, 1)
    x = np.concatenate([mine, other], axis=1)
    h1 = np.clip(x @ floats["w2"].T + floats["b2"], 0, 1)
    h2 = np.clip(h1 @ floats["w3"].T + floats["b3"], 0, 1)
    return h2 @ floats["w4"] + floats["b4"]
