#!/usr/bin/python3
"""Trains the line-window network on self-play games and exports its weight
file (docs/window-network.md).

    trainer/train.py --data DATA/exact15-*.games --out window.wnet --stage table --h 16 --seed 1
    trainer/train.py --check window.wnet --data DATA/exact15-*.games

Every searched position first in its file is used (repeats left out); every
game whose id is a multiple of 10 is held out and only measured. The float
network learns p = sigmoid(z) for the side to move against the target
lambda x result + (1 - lambda) x sigmoid(score / S), S fitted to the training
results. The export rounds the table to int16 at Q per unit and writes the
head in float; the float model is kept beside it (NAME.float.pt) for --check."""

import argparse
import json
import math
import queue
import sys
import threading
import time

import numpy as np
import torch

import native
import positions as data
import weights
import winnet


def options(argv):
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--data", nargs="+", required=True, help="games files (a torn last record is dropped)")
    p.add_argument("--out", default="window.wnet", help="weight file to write (default window.wnet here)")
    p.add_argument("--check", metavar="WEIGHTS", help="verify a weight file against the data instead of training")
    p.add_argument("--seed", type=int, default=1)
    p.add_argument("--threads", type=int, default=6, help="torch threads (at most 8 on a shared machine)")
    p.add_argument("--rules", default="exact5", help="rules to train on: exact5, freestyle, renju or 0..2, comma-separated")
    p.add_argument("--sizes", help="board sizes to keep, e.g. 15x15,20x20 (default every size)")
    p.add_argument("--drop-proven", action="store_true", help="leave out positions whose score is proven")
    p.add_argument("--min-ply", type=int, default=0, help="only positions with at least this many stones")
    p.add_argument("--limit", type=int, default=0, help="train on at most this many positions (0: all)")
    p.add_argument("--stage", choices=("table", "cells", "hybrid"), default="table",
                   help="first stage: a free table, a network over the cells, or both")
    p.add_argument("--h", type=int, default=16, help="H, channels per half (F = 2H)")
    p.add_argument("--k1", type=int, default=32)
    p.add_argument("--k2", type=int, default=32)
    p.add_argument("--hidden", type=int, default=128, help="hidden units of the cells network")
    p.add_argument("--decay", type=float, default=1e-3, help="weight decay of the hybrid's free rows")
    p.add_argument("--lambda", dest="lam", type=float, default=0.0, help="weight of the game's result in the target")
    p.add_argument("--loss", choices=("mse", "bce"), default="mse", help="squared error or cross-entropy of sigmoid(z)")
    p.add_argument("--score-scale", type=float, help="S of sigmoid(score / S) (default: fitted to the results)")
    p.add_argument("--q", type=int, default=weights.DEFAULT_Q, help="Q, the table's integer per unit")
    p.add_argument("--epochs", type=int, default=8)
    p.add_argument("--batch", type=int, default=2048)
    p.add_argument("--lr", type=float, default=2e-3, help="Adam's learning rate at the start")
    p.add_argument("--table-lr", type=float, default=5e-3, help="the free table's learning rate at the start")
    p.add_argument("--cells-lr", type=float, default=5e-4, help="the cells network's learning rate at the start")
    p.add_argument("--lr-end", type=float, default=0.05, help="the last learning rate as a fraction of the first (cosine)")
    p.add_argument("--report", help="write the held-out figures as JSON to this file")
    p.add_argument("--max-mean-diff", type=float, default=5.0,
                   help="--check fails when float and integer values differ by more on average (engine units)")
    args = p.parse_args(argv)
    args.rules = {int(r) for r in data.games_file.parse_rules(args.rules)}
    args.sizes = {tuple(int(v) for v in s.split("x")) for s in args.sizes.split(",")} if args.sizes else None
    return args


def rules_mask(rules):
    return sum(1 << r for r in rules)


def load(args):
    return data.load(args.data, report=lambda path: print(f"{path}: a torn last record is left out"),
                     rules=args.rules, sizes=args.sizes, drop_proven=args.drop_proven, min_ply=args.min_ply)


def batches(order, batch):
    for start in range(0, len(order), batch):
        yield order[start:start + batch]


def prefetched(positions, order, batch, inputs, depth=3):
    """(rows, network inputs) of each batch, made on a thread of their own
    while the previous batch trains."""
    out = queue.Queue(depth)

    def work():
        try:
            for rows in batches(order, batch):
                out.put((rows, inputs(*positions.boards(rows))))
            out.put(None)
        except BaseException as fault:  # handed to the consumer, which raises it
            out.put(fault)

    threading.Thread(target=work, daemon=True).start()
    while (item := out.get()) is not None:
        if isinstance(item, BaseException):
            raise item
        yield item


def logits(net, positions, inputs, batch=8192):
    """z of the float network, float64 [N]."""
    out = []
    with torch.no_grad():
        table = net.stage.table()
        for _, x in prefetched(positions, np.arange(len(positions)), batch, inputs):
            out.append(net(*x, table=table).double().numpy())
    return np.concatenate(out) if out else np.zeros(0)


def predict(net, positions, inputs):
    """sigmoid(z) of the float network, float64 [N]."""
    return data.sigmoid(logits(net, positions, inputs))


def mse(p, t):
    return float(np.mean((p - t) ** 2))


def figures(p, held, t_held, scores):
    return {"loss": mse(p, t_held), "results": mse(p, held.result), "scores": mse(p, scores)}


def build(args):
    stage = winnet.make_stage(args.stage, args.h, args.hidden)
    return winnet.WindowNet(stage, args.h, args.k1, args.k2)


def parameter_groups(args, net):
    """The head at --lr, the free rows of a table at --table-lr (decayed in
    the hybrid), the cells network at --cells-lr."""
    free, cells, head = [], [], []
    for name, p in net.named_parameters():
        (free if name in ("stage.a", "stage.residual") else cells if name.startswith("stage.") else head).append(p)
    groups = [{"params": head, "base": args.lr, "weight_decay": 0.0},
              {"params": free, "base": args.table_lr, "weight_decay": args.decay if args.stage == "hybrid" else 0.0},
              {"params": cells, "base": args.cells_lr, "weight_decay": 0.0}]
    return [dict(g, lr=g["base"]) for g in groups if g["params"]]


def train(args):
    torch.set_num_threads(args.threads)
    native.set_threads(args.threads)
    torch.manual_seed(args.seed)
    rng = np.random.default_rng(args.seed)
    start = time.time()
    training, held = load(args)
    if args.limit and len(training) > args.limit:
        training = training.subset(np.sort(rng.choice(len(training), args.limit, replace=False)))
    if len(training) == 0 or len(held) == 0:
        sys.exit("no training or no held-out positions after the filters")
    scale = args.score_scale or data.fit_scale(training.score, training.result)
    t_train = torch.from_numpy(data.targets(training, scale, args.lam).astype(np.float32))
    t_held = data.targets(held, scale, args.lam)
    scores_held = data.sigmoid(held.score / scale)
    print(f"{len(training)} training positions, {len(held)} held out ({time.time() - start:.1f} s to load)")
    print(f"S = {scale:.1f}{' (fitted)' if not args.score_scale else ''}, lambda = {args.lam}, first stage "
          f"{args.stage}, H = {args.h}, K1 = {args.k1}, K2 = {args.k2}, {args.threads} threads")
    print(f"held-out: sigmoid(score / S) results {mse(scores_held, held.result):.6f}; a constant: "
          f"loss {np.var(t_held):.6f} (results {np.var(held.result):.6f}, scores {np.var(scores_held):.6f})")

    net = build(args)
    inputs = winnet.Inputs()
    optimiser = torch.optim.AdamW(parameter_groups(args, net))
    steps = args.epochs * math.ceil(len(training) / args.batch)
    step, history = 0, []
    for epoch in range(1, args.epochs + 1):
        began = time.time()
        net.train()
        total, seen = 0.0, 0
        for rows, x in prefetched(training, rng.permutation(len(training)), args.batch, inputs):
            fraction = args.lr_end + (1 - args.lr_end) * 0.5 * (1 + math.cos(math.pi * step / steps))
            for group in optimiser.param_groups:
                group["lr"] = group["base"] * fraction
            z = net(*x)
            target = t_train[rows]
            if args.loss == "bce":
                loss = torch.nn.functional.binary_cross_entropy_with_logits(z, target)
                shown = torch.mean((torch.sigmoid(z) - target) ** 2)
            else:
                loss = shown = torch.mean((torch.sigmoid(z) - target) ** 2)
            optimiser.zero_grad()
            loss.backward()
            optimiser.step()
            net.stage.clip()
            total += float(shown) * len(rows)
            seen += len(rows)
            step += 1
        net.eval()
        p_held = predict(net, held, inputs)
        f = figures(p_held, held, t_held, scores_held)
        history.append(dict(epoch=epoch, training=total / seen, **f))
        print(f"epoch {epoch:3d}  training {total / seen:.6f}  held-out {f['loss']:.6f} (results {f['results']:.6f}, "
              f"scores {f['scores']:.6f})  {time.time() - began:.1f} s", flush=True)
    seconds = time.time() - start
    print(f"trained in {seconds:.1f} s")
    network = export(args, net, scale)
    values = quantised_values(network, held)
    q = figures(data.sigmoid(values / network.s), held, t_held, scores_held)
    print(f"integer table held-out loss {q['loss']:.6f} (results {q['results']:.6f}, scores {q['scores']:.6f})")
    if args.report:
        with open(args.report, "w") as f:
            json.dump({"options": {k: (sorted(v) if isinstance(v, set) else v) for k, v in vars(args).items()},
                       "training": len(training), "held_out": len(held), "S": scale, "seconds": seconds,
                       "history": history, "quantised": q,
                       "constant": {"loss": float(np.var(t_held)), "results": float(np.var(held.result)),
                                    "scores": float(np.var(scores_held))}}, f, indent=1)


def export(args, net, scale):
    with torch.no_grad():
        table = net.stage.table().double().numpy()
        head = {k: v.detach().double().numpy() for k, v in net.head_arrays().items()}
    network = weights.Network(weights.quantise_table(table, args.q), head, args.q, scale, rules_mask(args.rules))
    data_bytes = weights.write(args.out, network)
    torch.save({"options": vars(args), "state": net.state_dict(), "S": scale}, float_path(args.out))
    print(f"wrote {args.out} ({len(data_bytes)} bytes, checksum {weights.checksum(data_bytes[:-4]):08x}); "
          f"table values {table.min():.3f} .. {table.max():.3f}, "
          f"{int(np.sum(np.abs(table) * args.q > weights.A_INT_LIMIT))} clipped")
    return network


def float_path(weights_path):
    return weights_path + ".float.pt"


def quantised_values(network, positions, batch=8192):
    """The engine's values (engine units) of the positions."""
    out = []
    for start in range(0, len(positions), batch):
        rows = np.arange(start, min(start + batch, len(positions)))
        boards, width, height = positions.boards(rows)
        out.append(network.values(boards, width, height))
    return np.concatenate(out) if out else np.zeros(0)


def check(args):
    torch.set_num_threads(args.threads)
    native.set_threads(args.threads)
    with open(args.check, "rb") as f:
        raw = f.read()
    network = weights.parse(raw)
    if network.to_bytes() != raw:
        sys.exit(f"{args.check}: written back, the bytes differ")
    print(f"{args.check}: read and written back byte for byte ({len(raw)} bytes, H = {network.h}, K1 = {network.k1}, "
          f"K2 = {network.k2}, Q = {network.q}, S = {network.s:.1f}, rules mask {network.rules})")
    training, held = load(args)
    inputs = winnet.Inputs()
    values = quantised_values(network, held)
    scale = network.s
    t_held = data.targets(held, scale, args.lam)
    scores_held = data.sigmoid(held.score / scale)
    q = figures(data.sigmoid(values / scale), held, t_held, scores_held)
    print(f"S = {scale:.1f}, lambda = {args.lam}: integer table held-out ({len(held)} positions) loss {q['loss']:.6f} "
          f"(results {q['results']:.6f}, scores {q['scores']:.6f}); a constant: results {np.var(held.result):.6f}, "
          f"scores {np.var(scores_held):.6f}")
    try:
        saved = torch.load(float_path(args.check))
    except FileNotFoundError:
        print("no float model beside it: the float values are not compared")
        return
    net = build(argparse.Namespace(**{**vars(args), **{k: saved["options"][k] for k in ("stage", "h", "k1", "k2", "hidden")}}))
    net.load_state_dict(saved["state"])
    net.eval()
    diff = np.abs(logits(net, held, inputs) * scale - values)
    print(f"float against integer over {len(held)} held-out positions: mean |difference| {diff.mean():.3f}, "
          f"largest {diff.max():.2f} engine units")
    if diff.mean() > args.max_mean_diff:
        sys.exit(f"float and integer values differ by more than {args.max_mean_diff} on average")


def main(argv):
    args = options(argv)
    if args.check:
        check(args)
    else:
        train(args)


if __name__ == "__main__":
    main(sys.argv[1:])
