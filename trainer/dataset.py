"""Loading the positions to train on: the records of one or more sample
files that pass the filters, split into training and held-out by game, with
the value scale S that turns a search score into an expected result."""

import math

import numpy as np

import samples


class Positions:
    """Selected records in memory: counts int16 [N][F] (side to move's point
    of view), score, result (0, 0.5, 1), game id, flags and ply."""

    def __init__(self, counts, score, result, game, flags, ply):
        self.counts, self.score, self.result = counts, score, result
        self.game, self.flags, self.ply = game, flags, ply

    def __len__(self):
        return len(self.score)

    def subset(self, mask):
        return Positions(self.counts[mask], self.score[mask], self.result[mask], self.game[mask],
                         self.flags[mask], self.ply[mask])


def load(paths, rules=None, sizes=None, quiet_only=False, drop_proven=False, min_ply=0, chunk=1 << 20):
    parts = []
    for path in paths:
        records = samples.open_samples(path)
        # In slices, so that only the kept records are ever copied out of the map.
        for start in range(0, len(records), chunk):
            block = records[start:start + chunk]
            chosen = block[samples.select(block, rules, sizes, quiet_only, drop_proven, min_ply)]
            counts = chosen["counts"]
            if len(counts) and counts.max() > 32767:
                raise ValueError(f"{path}: a count above 32767")
            parts.append(Positions(counts.astype(np.int16), chosen["score"].astype(np.float64),
                                   samples.results(chosen), chosen["game"].astype(np.int64),
                                   chosen["flags"].copy(), chosen["ply"].astype(np.int64)))
    if not parts:
        raise ValueError("no sample files")
    return Positions(*(np.concatenate([getattr(p, k) for p in parts])
                       for k in ("counts", "score", "result", "game", "flags", "ply")))


def split(positions, modulus=10):
    """(training, held-out): a game's positions all land on the same side."""
    out = samples.held_out(positions.game, modulus)
    return positions.subset(~out), positions.subset(out)


def sigmoid(x):
    return 1 / (1 + np.exp(-x))


def score_error(score, result, scale):
    return float(np.mean((sigmoid(score / scale) - result) ** 2))


def fit_scale(score, result, low=1.0, high=100000.0):
    """The S in [low, high] whose sigmoid(score / S) best predicts the results
    (least squares); a golden-section search over log S, where the error has
    one minimum."""
    error = lambda log_s: score_error(score, result, math.exp(log_s))
    lo, hi = math.log(low), math.log(high)
    ratio = (math.sqrt(5) - 1) / 2
    a, b = hi - ratio * (hi - lo), lo + ratio * (hi - lo)
    ea, eb = error(a), error(b)
    for _ in range(60):
        if ea < eb:
            hi, b, eb = b, a, ea
            a = hi - ratio * (hi - lo)
            ea = error(a)
        else:
            lo, a, ea = a, b, eb
            b = lo + ratio * (hi - lo)
            eb = error(b)
    return math.exp((lo + hi) / 2)


def targets(positions, scale, lam):
    """lambda x the game's result + (1 - lambda) x the search's expected result."""
    return lam * positions.result + (1 - lam) * sigmoid(positions.score / scale)
