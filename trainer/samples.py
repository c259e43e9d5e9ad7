"""Training positions as written by `morrow-selfplay export`: a 64-byte header
and fixed-size records, read in place through a numpy memmap.

A record holds the feature counts from the side to move's point of view, the
search's score, the game's result for the side to move and what the filters
need (rule, board size, ply, flags, game id)."""

import struct

import numpy as np

MAGIC = b"MRWSAMP1"
VERSION = 1
HEADER_BYTES = 64

CODE_COUNT = 14  # pattern codes per side
CLASS_COUNT = 11  # cell classes per side
CODE_PAIRS = CODE_COUNT * CODE_COUNT  # 196
FEATURES = CODE_PAIRS + CLASS_COUNT * CLASS_COUNT  # 317

RULE_NAMES = {"exact5": 0, "freestyle": 1, "renju": 2, "caro": 3}

FLAG_BLACK = 1
FLAG_PROVEN = 2
FLAG_QUIET = 4
FLAG_RANDOM = 8


def record_dtype(features=FEATURES):
    return np.dtype(
        [
            ("counts", "<u2", (features,)),
            ("score", "<i2"),
            ("result", "u1"),
            ("rule", "u1"),
            ("width", "u1"),
            ("height", "u1"),
            ("ply", "<u2"),
            ("flags", "u1"),
            ("reserved", "u1"),
            ("game", "<u4"),
            ("reserved2", "<u2"),
        ]
    )


def open_samples(path):
    """The records of a sample file as a read-only structured memmap; a file
    whose header does not describe its records raises ValueError."""
    with open(path, "rb") as f:
        head = f.read(HEADER_BYTES)
    if len(head) < HEADER_BYTES or head[:8] != MAGIC:
        raise ValueError(f"{path}: not a sample file")
    version, features, record_bytes, count = struct.unpack_from("<IIIQ", head, 8)
    if version != VERSION or features != FEATURES:
        raise ValueError(f"{path}: version {version} with {features} features, expected {VERSION} with {FEATURES}")
    dtype = record_dtype(features)
    if record_bytes != dtype.itemsize:
        raise ValueError(f"{path}: records of {record_bytes} bytes, expected {dtype.itemsize}")
    if count == 0:
        return np.zeros(0, dtype=dtype)
    return np.memmap(path, dtype=dtype, mode="r", offset=HEADER_BYTES, shape=(count,))


def mirror_permutation():
    """perm[f] is the feature f seen from the other colour: the two halves of
    the pair exchanged, so that counts_other = counts_mine[..., perm]."""
    perm = np.empty(FEATURES, dtype=np.int64)
    for f in range(FEATURES):
        if f < CODE_PAIRS:
            mine, theirs = divmod(f, CODE_COUNT)
            perm[f] = theirs * CODE_COUNT + mine
        else:
            mine, theirs = divmod(f - CODE_PAIRS, CLASS_COUNT)
            perm[f] = CODE_PAIRS + theirs * CLASS_COUNT + mine
    return perm


def parse_rules(text):
    """'exact5,renju' or '0,2' -> the set of rule numbers."""
    rules = set()
    for word in text.split(","):
        word = word.strip().lower()
        rules.add(RULE_NAMES[word] if word in RULE_NAMES else int(word))
    return rules


def rules_mask(rules):
    """The weight file's bit mask of the rules a network serves."""
    return sum(1 << r for r in rules)


def select(records, rules=None, sizes=None, quiet_only=False, drop_proven=False, min_ply=0):
    """Boolean mask of the records that pass the filters. sizes is a set of
    (width, height) pairs; None keeps every rule or size."""
    keep = records["ply"] >= min_ply
    if rules is not None:
        keep &= np.isin(records["rule"], list(rules))
    if sizes is not None:
        size = records["width"].astype(np.int32) * 256 + records["height"]
        keep &= np.isin(size, [w * 256 + h for w, h in sizes])
    if quiet_only:
        keep &= (records["flags"] & FLAG_QUIET) != 0
    if drop_proven:
        keep &= (records["flags"] & FLAG_PROVEN) == 0
    return keep


def held_out(games, modulus=10):
    """Every position of a game whose id is a multiple of modulus is held out
    of training, so that no held-out position shares a game with a trained one."""
    return (np.asarray(games) % modulus) == 0


def results(records):
    """The game's result for the side to move as 0, 0.5 or 1."""
    return records["result"].astype(np.float64) / 2
