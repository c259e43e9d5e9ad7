"""Sample files made up for the tests: plausible counts (only pairs in which a
side has more than Nothing), scores and results that both follow a hidden
advantage the counts also show, so that a network can learn from them."""

import os
import struct
import sys

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))

import samples  # noqa: E402


def random_records(n, seed=0, games=None, scale=300.0):
    rng = np.random.default_rng(seed)
    rec = np.zeros(n, dtype=samples.record_dtype())
    advantage = rng.normal(0, 1.5, n)  # in logits, for the side to move
    f = np.arange(samples.FEATURES)
    code = f < samples.CODE_PAIRS
    mine = np.where(code, f // samples.CODE_COUNT, (f - samples.CODE_PAIRS) // samples.CLASS_COUNT)
    theirs = np.where(code, f % samples.CODE_COUNT, (f - samples.CODE_PAIRS) % samples.CLASS_COUNT)
    counted = np.where(code, (mine > 1) | (theirs > 1), (mine != 0) | (theirs != 0))
    # Rarer the stronger the shape; the side ahead has more of its own.
    rate = np.where(counted, 4.0 / (1 + np.maximum(mine, theirs)) ** 1.5, 0.0)
    tilt = np.sign(mine - theirs) * 0.3
    rec["counts"] = rng.poisson(rate[None, :] * np.exp(np.outer(advantage, tilt)))
    rec["score"] = np.clip(np.round((advantage + rng.normal(0, 0.5, n)) * scale), -30000, 30000)
    p = 1 / (1 + np.exp(-advantage))
    u = rng.random(n)
    rec["result"] = np.where(u < p * 0.9, 2, np.where(u < p * 0.9 + 0.1, 1, 0))
    rec["rule"] = rng.choice([0, 0, 0, 1, 2], n)
    rec["width"] = rec["height"] = rng.choice([15, 15, 20], n)
    rec["ply"] = rng.integers(3, 120, n)
    rec["flags"] = (rng.random(n) < 0.5) * samples.FLAG_BLACK + (rng.random(n) < 0.7) * samples.FLAG_QUIET
    proven = rng.random(n) < 0.05
    rec["score"][proven] = np.where(advantage[proven] > 0, 31800, -31800)
    rec["flags"][proven] |= samples.FLAG_PROVEN
    rec["game"] = games if games is not None else rng.integers(0, 2**32, n, dtype=np.uint64)
    return rec


def write_samples(path, records):
    head = samples.MAGIC + struct.pack("<IIIQ", samples.VERSION, samples.FEATURES, records.dtype.itemsize, len(records))
    with open(path, "wb") as f:
        f.write(head + bytes(samples.HEADER_BYTES - len(head)))
        f.write(records.tobytes())
