#!/usr/bin/python3
"""Trains the evaluation network on self-play positions and exports it as the
engine's weight file.

    trainer/train.py --data DATA/exact15.samples --out src/board/weights/exact5.mnet --seed 1
    trainer/train.py --check src/board/weights/exact5.mnet --data DATA/exact15.samples

The float network learns p = sigmoid(z) for the side to move against the
target lambda x result + (1 - lambda) x sigmoid(score / S); every tenth game
(game id % 10 == 0) is held out and only measured, beside the baseline that
predicts from the search's score alone. The export quantises the weights,
refuses a net whose accumulator sums over the data would leave +-16000, and
writes the weight file with its float weights beside it (NAME.float.npz)."""

import argparse
import math
import sys
import time

import numpy as np
import torch

import dataset
import integer_net
import samples

H, L1, L2 = 32, 16, 16


class Net(torch.nn.Module):
    """The float network: one accumulator per point of view from shared
    first-layer weights (the other side's from the mirrored counts), then two
    clipped hidden layers and the logit."""

    def __init__(self, init_scale):
        super().__init__()
        f = samples.FEATURES
        self.register_buffer("perm", torch.from_numpy(samples.mirror_permutation()))
        self.w1 = torch.nn.Parameter((torch.rand(f, H, dtype=torch.float64) * 2 - 1) * init_scale)
        self.b1 = torch.nn.Parameter(torch.full((H,), 0.5, dtype=torch.float64))
        self.w2, self.b2 = self._layer(L1, 2 * H)
        self.w3, self.b3 = self._layer(L2, L1)
        self.w4 = torch.nn.Parameter((torch.rand(L2, dtype=torch.float64) * 2 - 1) / math.sqrt(L2))
        self.b4 = torch.nn.Parameter(torch.zeros((), dtype=torch.float64))
        self.float()

    @staticmethod
    def _layer(outputs, inputs):
        # Inputs near 0.5 put every unit mid-way in its clipped range.
        w = (torch.rand(outputs, inputs, dtype=torch.float64) * 2 - 1) / math.sqrt(inputs)
        return torch.nn.Parameter(w), torch.nn.Parameter(0.5 - 0.5 * w.sum(1))

    def accumulators(self, counts):
        both = counts @ torch.cat([self.w1, self.w1[self.perm]], 1)
        return both + torch.cat([self.b1, self.b1])

    def forward(self, counts):
        acc = self.accumulators(counts)
        h1 = torch.clamp(torch.clamp(acc, 0, 1) @ self.w2.T + self.b2, 0, 1)
        h2 = torch.clamp(h1 @ self.w3.T + self.b3, 0, 1)
        return h2 @ self.w4 + self.b4, acc

    def clip(self):
        # What an int8 at 64 per unit can hold, so that the export loses only rounding.
        with torch.no_grad():
            self.w2.clamp_(-integer_net.HIDDEN_LIMIT, integer_net.HIDDEN_LIMIT)
            self.w3.clamp_(-integer_net.HIDDEN_LIMIT, integer_net.HIDDEN_LIMIT)

    def floats(self):
        return {k: v.detach().double().numpy().copy() for k, v in self.named_parameters()}


def options(argv):
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--data", nargs="+", required=True, help="sample files")
    p.add_argument("--out", help="weight file to write (NAME.float.npz is written beside it)")
    p.add_argument("--check", metavar="WEIGHTS", help="verify a weight file against the data instead of training")
    p.add_argument("--seed", type=int, default=1)
    p.add_argument("--threads", type=int, default=4)
    p.add_argument("--rules", default="exact5", help="rules to train on: exact5, freestyle, renju, caro or 0..3, comma-separated")
    p.add_argument("--sizes", help="board sizes to keep, e.g. 15x15,20x20 (default every size)")
    p.add_argument("--quiet-only", action="store_true", help="only positions without a four, a five or a threat to answer")
    p.add_argument("--drop-proven", action="store_true", help="drop positions whose score is proven")
    p.add_argument("--min-ply", type=int, default=0, help="only positions with at least this many stones")
    p.add_argument("--limit", type=int, default=0, help="train on at most this many positions (0: all)")
    p.add_argument("--lambda", dest="lam", type=float, default=0.5, help="weight of the game's result in the target")
    p.add_argument("--score-scale", type=float, help="S of sigmoid(score / S) (default: fitted to the results)")
    p.add_argument("--value-per-logit", type=int, help="V, engine value = z x V (default: round(S))")
    p.add_argument("--epochs", type=int, default=20)
    p.add_argument("--batch", type=int, default=1024)
    p.add_argument("--lr", type=float, default=2e-3, help="Adam's learning rate at the start")
    p.add_argument("--lr-end", type=float, default=0.02, help="the last learning rate as a fraction of the first (cosine decay)")
    p.add_argument("--max-mean-diff", type=float, default=0.05,
                   help="--check fails when float and integer values differ by more on average (in logits)")
    args = p.parse_args(argv)
    if not args.check and not args.out:
        p.error("--out or --check is needed")
    args.rules = samples.parse_rules(args.rules)
    args.sizes = {tuple(int(v) for v in s.split("x")) for s in args.sizes.split(",")} if args.sizes else None
    return args


def load(args):
    positions = dataset.load(args.data, args.rules, args.sizes, args.quiet_only, args.drop_proven, args.min_ply)
    return dataset.split(positions)


def in_batches(n, batch):
    for start in range(0, n, batch):
        yield slice(start, min(start + batch, n))


def predict(net, counts, batch=65536):
    """sigmoid(z) of the float net for rows of int16 counts."""
    out = []
    with torch.no_grad():
        for part in in_batches(len(counts), batch):
            z, _ = net(torch.from_numpy(counts[part]).float())
            out.append(torch.sigmoid(z).double().numpy())
    return np.concatenate(out)


def mse(p, t):
    return float(np.mean((p - t) ** 2))


def accumulator_extremes(ints, counts, batch=65536):
    lo, hi = 0, 0
    for part in in_batches(len(counts), batch):
        mine, other = integer_net.accumulators(ints, counts[part])
        lo = min(lo, int(mine.min()), int(other.min()))
        hi = max(hi, int(mine.max()), int(other.max()))
    return lo, hi


def integer_values(ints, v, counts, batch=65536):
    return np.concatenate([integer_net.integer_values(ints, v, counts[part]) for part in in_batches(len(counts), batch)])


def train(args):
    torch.set_num_threads(args.threads)
    torch.manual_seed(args.seed)
    torch.use_deterministic_algorithms(True)
    rng = np.random.default_rng(args.seed)

    start = time.time()
    training, held = load(args)
    if args.limit and len(training) > args.limit:
        training = training.subset(np.sort(rng.choice(len(training), args.limit, replace=False)))
    if len(training) == 0 or len(held) == 0:
        sys.exit("no training or no held-out positions after the filters")
    scale = args.score_scale or dataset.fit_scale(training.score, training.result)
    v = args.value_per_logit or int(round(scale))
    t_train = dataset.targets(training, scale, args.lam).astype(np.float32)
    t_held = dataset.targets(held, scale, args.lam)
    baseline = dataset.sigmoid(held.score / scale)
    print(f"{len(training)} training positions, {len(held)} held out ({time.time() - start:.1f} s to load)")
    print(f"S = {scale:.1f}{' (fitted)' if not args.score_scale else ''}, V = {v}, lambda = {args.lam}")
    print(f"held-out baseline sigmoid(score / S): loss {mse(baseline, t_held):.6f} (results "
          f"{mse(baseline, held.result):.6f}); a constant: loss {np.var(t_held):.6f} (results {np.var(held.result):.6f})")

    # First-layer weights small enough that a typical accumulator starts
    # about 0.5 from its bias, inside the clipped range.
    sample = training.counts[rng.choice(len(training), min(len(training), 10000), replace=False)].astype(np.float64)
    net = Net(math.sqrt(3 * 0.25 / max(1.0, float(np.mean(np.sum(sample * sample, 1))))))
    optimiser = torch.optim.Adam(net.parameters(), lr=args.lr)
    steps = args.epochs * math.ceil(len(training) / args.batch)
    acc_bound = 0.9 * integer_net.ACC_LIMIT / integer_net.QA
    step = 0
    for epoch in range(1, args.epochs + 1):
        began = time.time()
        order = rng.permutation(len(training))
        total, seen = 0.0, 0
        for part in in_batches(len(order), args.batch):
            lr = args.lr * (args.lr_end + (1 - args.lr_end) * 0.5 * (1 + math.cos(math.pi * step / steps)))
            for group in optimiser.param_groups:
                group["lr"] = lr
            rows = order[part]
            counts = torch.from_numpy(training.counts[rows]).float()
            target = torch.from_numpy(t_train[rows])
            z, acc = net(counts)
            loss = torch.mean((torch.sigmoid(z) - target) ** 2)
            # Keeps the accumulator sums where the engine's int16 can hold them.
            excess = torch.relu(acc.abs() - acc_bound)
            optimiser.zero_grad()
            (loss + 1e-3 * torch.mean(excess * excess)).backward()
            optimiser.step()
            net.clip()
            total += float(loss) * len(rows)
            seen += len(rows)
            step += 1
        p_held = predict(net, held.counts)
        print(f"epoch {epoch:3d}  lr {lr:.2e}  training {total / seen:.6f}  held-out {mse(p_held, t_held):.6f} "
              f"(results {mse(p_held, held.result):.6f}, scores {mse(p_held, baseline):.6f})  "
              f"{time.time() - began:.1f} s", flush=True)
    print(f"trained in {time.time() - start:.1f} s")
    export(args, net.floats(), scale, v, training, held, t_held)


def export(args, floats, scale, v, training, held, t_held):
    ints = integer_net.quantise(floats)
    ints = integer_net.centre_output_bias(ints, floats, training.counts[:200000])
    for name, part in (("training", training), ("held-out", held)):
        lo, hi = accumulator_extremes(ints, part.counts)
        print(f"accumulator sums over the {name} positions: {lo} .. {hi}")
        if max(-lo, hi) > integer_net.ACC_LIMIT:
            sys.exit(f"refused: an accumulator sum beyond +-{integer_net.ACC_LIMIT}; nothing written")
    data = integer_net.write_weights(args.out, ints, v, samples.rules_mask(args.rules))
    np.savez(integer_net.float_path(args.out), score_scale=scale, value_per_logit=v, **floats)
    print(f"wrote {args.out} ({len(data)} bytes, checksum {integer_net.parse_weights(data)[3]:08x})")
    _, values = compare(ints, v, floats, held)
    print(f"integer net held-out loss {mse(dataset.sigmoid(values / v), t_held):.6f}")


def compare(ints, v, floats, held):
    """Mean and largest difference, in engine units, between the float net's
    z x V and the integer value over the held-out positions."""
    values = integer_values(ints, v, held.counts)
    floated = np.concatenate([integer_net.float_logits(floats, held.counts[part]) * v
                              for part in in_batches(len(held), 65536)])
    diff = np.abs(floated - values)
    print(f"float against integer over {len(held)} held-out positions: mean |difference| {diff.mean():.2f}, "
          f"largest {diff.max():.1f} (V = {v})")
    return diff.mean(), values


def check(args):
    with open(args.check, "rb") as f:
        data = f.read()
    ints, v, rules, checksum = integer_net.parse_weights(data)
    if integer_net.weight_file_bytes(ints, v, rules) != data:
        sys.exit(f"{args.check}: written back, the bytes differ")
    print(f"{args.check}: read and written back byte for byte (checksum {checksum:08x}, V = {v}, rules mask {rules})")
    floats, where = integer_net.load_floats(args.check, ints)
    print(f"float weights from {where}")
    training, held = load(args)
    lo, hi = accumulator_extremes(ints, held.counts)
    print(f"accumulator sums over the held-out positions: {lo} .. {hi}")
    difference, values = compare(ints, v, floats, held)
    # The loss of the net as the engine runs it, on the positions the filters keep.
    scale = args.score_scale or dataset.fit_scale(training.score, training.result)
    t_held = dataset.targets(held, scale, args.lam)
    p = dataset.sigmoid(values / v)
    baseline = dataset.sigmoid(held.score / scale)
    print(f"S = {scale:.1f}, lambda = {args.lam}: integer net held-out loss {mse(p, t_held):.6f} (results "
          f"{mse(p, held.result):.6f}, scores {mse(p, baseline):.6f}); baseline {mse(baseline, t_held):.6f} "
          f"(results {mse(baseline, held.result):.6f})")
    if difference > args.max_mean_diff * v:
        sys.exit(f"float and integer values differ by more than {args.max_mean_diff} logits on average")


def main(argv):
    args = options(argv)
    if args.check:
        check(args)
    else:
        train(args)


if __name__ == "__main__":
    main(sys.argv[1:])
