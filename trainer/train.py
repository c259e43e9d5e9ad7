#!/usr/bin/python3
"""Trains the line-window network on self-play games and exports its weight
file (docs/window-network.md).

    trainer/train.py --data DATA/exact15-*.games --out window.wnet --stage table --h 16 --seed 1
    trainer/train.py --check window.wnet --data DATA/exact15-*.games

Every searched position first in its file is used (repeats left out); every
game whose id is a multiple of 10 is held out and only measured. The float
network learns p = sigmoid(z) for the side to move against the target
lambda x result + (1 - lambda) x sigmoid(score / S), S fitted to the training
results. With a policy head (--policy) the network also scores every empty
square, trained by cross-entropy over the empty squares (with --order over
the move picker's quiet-stage squares) against the search's best move,
weighted by --policy-weight beside the value's loss; with --from
a finished weight file's table and value head are kept as they are (its
integers, its S) and only the policy head learns (with --tune they learn
too, from where the file leaves them). The export
rounds the table to int16 at Q per unit and writes the heads in float; the
float model is kept beside it (NAME.float.pt) for --check."""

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
import orders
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
    p.add_argument("--policy", choices=winnet.POLICY_KINDS, default="none",
                   help="policy head: none, linear (wp . a_s + bp) or neighbours (trained only, not exported)")
    p.add_argument("--policy-weight", type=float, default=0.1,
                   help="weight of the policy's cross-entropy beside the value's loss")
    p.add_argument("--from", dest="base", metavar="WEIGHTS",
                   help="keep this weight file's table, value head and S and train only a policy head on them")
    p.add_argument("--order", metavar="ORDER",
                   help="morrow-selfplay export-order of the same games files in the same order (every game): the "
                        "policy's cross-entropy runs over the picker's quiet-stage squares, on the positions whose "
                        "best move is among them")
    p.add_argument("--tune", action="store_true",
                   help="with --from, train its table and value head too, from where the file leaves them (S kept)")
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


def policy_ranks(scores, empty, target):
    """The rank of each target square among the empty squares by score (0:
    first; a tie counts against it): the number of other empty squares
    scored at least as high. scores and empty [B][squares], target [B]."""
    rows = np.arange(len(target))
    mine = scores[rows, target]
    return ((scores >= mine[:, None]) & empty).sum(axis=1) - 1


def policy_loss(scores, empty, target, labelled):
    """The mean cross-entropy of the policy over the empty squares (or
    any squares empty marks) against the target squares, over the
    labelled positions (a label on a square not marked is none)."""
    rows = torch.arange(len(target))
    labelled = labelled & (empty[rows, target] > 0)
    masked = scores.masked_fill(empty == 0, float("-inf"))
    ce = torch.nn.functional.cross_entropy(masked[labelled], target[labelled], reduction="sum")
    return ce / max(1, int(labelled.sum()))


class Outputs:
    """What the network gives for positions: z [N] and, with a policy
    head, the rank of the labelled move and the cross-entropy [N]."""

    def __init__(self, z, rank=None, ce=None):
        self.z, self.rank, self.ce = z, rank, ce


def outputs(net, positions, inputs, batch=8192):
    """Outputs of the float network, float64."""
    z, rank, ce = [], [], []
    with torch.no_grad():
        table = net.stage.table()
        for rows, x in prefetched(positions, np.arange(len(positions)), batch, inputs):
            if net.policy == "none":
                z.append(net(*x, table=table).double().numpy())
                continue
            value, scores = net(*x, table=table)
            empty = x[2] > 0
            target = torch.from_numpy(positions.move_squares(rows, x[4]))
            z.append(value.double().numpy())
            rank.append(policy_ranks(scores.double().numpy(), empty.numpy(), target.numpy()))
            log_p = torch.log_softmax(scores.double().masked_fill(~empty, float("-inf")), 1)
            ce.append(-log_p[torch.arange(len(rows)), target].numpy())
    join = lambda parts: np.concatenate(parts) if parts else None
    return Outputs(join(z) if z else np.zeros(0), join(rank), join(ce))


def policy_figures(rank, ce, labelled):
    """Top-1 and top-3 accuracy and the mean cross-entropy over the
    labelled positions."""
    return {"top1": float(np.mean(rank[labelled] == 0)), "top3": float(np.mean(rank[labelled] < 3)),
            "ce": float(np.mean(ce[labelled]))}


def mse(p, t):
    return float(np.mean((p - t) ** 2))


def figures(p, held, t_held, scores):
    return {"loss": mse(p, t_held), "results": mse(p, held.result), "scores": mse(p, scores)}


def build(args):
    stage = winnet.make_stage(args.stage, args.h, args.hidden)
    return winnet.WindowNet(stage, args.h, args.k1, args.k2, args.policy)


def quiet_stages(path, games):
    """The export-order file of path for every position of games (record k
    is position k: the same files in the same order); SystemExit if not."""
    order = orders.OrderFile(path)
    g = games.game
    if len(order) != len(games.ply) or not (np.array_equal(order.seed, games.seed[g]) and
                                             np.array_equal(order.index, games.index[g]) and
                                             np.array_equal(order.ply, games.ply)):
        sys.exit(f"{path}: not the export-order of these games files in this order ({len(order)} records for "
                 f"{len(games.ply)} positions)")
    return order


def build_on(args, base):
    """The network of --from: the weight file's table (its integers / Q) and
    value head, held fixed unless --tune, and a policy head, fresh or the
    file's own when it has one. Sets the options of the shape to the file's."""
    if args.policy == "none":
        sys.exit("--from trains a policy head: give --policy")
    args.stage, args.h, args.k1, args.k2 = "table", base.h, base.k1, base.k2
    net = build(args)
    with torch.no_grad():
        net.stage.a.copy_(torch.from_numpy(base.a.astype(np.float32) / base.q))
        for layer, w, b in ((net.l1, "w1", "b1"), (net.l2, "w2", "b2"), (net.l3, "w3", "b3")):
            layer.weight.copy_(torch.from_numpy(np.array(base.head[w])).view_as(layer.weight))
            layer.bias.copy_(torch.from_numpy(np.array(base.head[b])).view_as(layer.bias))
        if base.has_policy:  # its policy head is where this one starts
            net.wp[0].copy_(torch.from_numpy(np.array(base.head["wp"])))
            net.bp.copy_(torch.from_numpy(np.array(base.head["bp"])))
    for name, parameter in net.named_parameters():
        parameter.requires_grad_(args.tune or name in ("wp", "bp"))
    return net


def parameter_groups(args, net):
    """The head at --lr, the free rows of a table at --table-lr (decayed in
    the hybrid), the cells network at --cells-lr."""
    free, cells, head = [], [], []
    for name, p in net.named_parameters():
        if not p.requires_grad:
            continue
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
    base = weights.read(args.base) if args.base else None
    if base and base.rules != rules_mask(args.rules):
        sys.exit(f"{args.base} is for rules mask {base.rules}, not {args.rules}")
    scale = base.s if base else args.score_scale or data.fit_scale(training.score, training.result)
    t_train = torch.from_numpy(data.targets(training, scale, args.lam).astype(np.float32))
    t_held = data.targets(held, scale, args.lam)
    scores_held = data.sigmoid(held.score / scale)
    print(f"{len(training)} training positions, {len(held)} held out ({time.time() - start:.1f} s to load)")
    net = build_on(args, base) if base else build(args)
    print((f"table and value head of {args.base}, {'tuned' if args.tune else 'held fixed'}; " if base else "") +
          f"S = {scale:.1f}{' (fitted)' if not (args.score_scale or base) else ''}, lambda = {args.lam}, first stage "
          f"{args.stage}, H = {args.h}, K1 = {args.k1}, K2 = {args.k2}, {args.threads} threads"
          + (f", policy {args.policy} at weight {args.policy_weight}" if args.policy != "none" else ""))
    print(f"held-out: sigmoid(score / S) results {mse(scores_held, held.result):.6f}; a constant: "
          f"loss {np.var(t_held):.6f} (results {np.var(held.result):.6f}, scores {np.var(scores_held):.6f})")

    inputs = winnet.Inputs()
    optimiser = torch.optim.AdamW(parameter_groups(args, net))
    steps = args.epochs * math.ceil(len(training) / args.batch)
    step, history = 0, []
    labelled = torch.from_numpy(training.labelled)
    stages = quiet_stages(args.order, training.games) if args.order else None
    for epoch in range(1, args.epochs + 1):
        began = time.time()
        net.train()
        total, total_policy, seen = 0.0, 0.0, 0
        for rows, x in prefetched(training, rng.permutation(len(training)), args.batch, inputs):
            fraction = args.lr_end + (1 - args.lr_end) * 0.5 * (1 + math.cos(math.pi * step / steps))
            for group in optimiser.param_groups:
                group["lr"] = group["base"] * fraction
            z = net(*x)
            if args.policy != "none":
                z, scores = z
            target = t_train[rows]
            if args.loss == "bce":
                loss = torch.nn.functional.binary_cross_entropy_with_logits(z, target)
                shown = torch.mean((torch.sigmoid(z) - target) ** 2)
            else:
                loss = shown = torch.mean((torch.sigmoid(z) - target) ** 2)
            if args.policy != "none":
                squares = torch.from_numpy(training.move_squares(rows, x[4]))
                # The squares the policy is asked to choose among: the empty ones, or the quiet stage's.
                among = x[2] if stages is None else torch.from_numpy(
                    stages.quiet_masks(training.index[rows], x[4], x[2].shape[1]).astype(np.float32))
                ce = policy_loss(scores, among, squares, labelled[rows])
                # On a fixed value network the value's loss teaches nothing.
                loss = ce if base and not args.tune else loss + args.policy_weight * ce
                total_policy += float(ce) * len(rows)
            optimiser.zero_grad()
            loss.backward()
            optimiser.step()
            net.stage.clip()
            total += float(shown) * len(rows)
            seen += len(rows)
            step += 1
        net.eval()
        out = outputs(net, held, inputs)
        f = figures(data.sigmoid(out.z), held, t_held, scores_held)
        line = (f"epoch {epoch:3d}  training {total / seen:.6f}  held-out {f['loss']:.6f} (results "
                f"{f['results']:.6f}, scores {f['scores']:.6f})")
        if args.policy != "none":
            f["policy"] = policy_figures(out.rank, out.ce, held.labelled)
            f["policy"]["training_ce"] = total_policy / seen
            line += (f"  policy: training ce {total_policy / seen:.4f}, held-out ce {f['policy']['ce']:.4f}, "
                     f"top-1 {f['policy']['top1']:.4f}, top-3 {f['policy']['top3']:.4f}")
        history.append(dict(epoch=epoch, training=total / seen, **f))
        print(f"{line}  {time.time() - began:.1f} s", flush=True)
    seconds = time.time() - start
    print(f"trained in {seconds:.1f} s")
    network = export(args, net, scale, base)
    q, _ = quantised_figures(network, held, t_held, scores_held)
    print(describe_quantised(q))
    if args.report:
        with open(args.report, "w") as f:
            json.dump({"options": {k: (sorted(v) if isinstance(v, set) else v) for k, v in vars(args).items()},
                       "training": len(training), "held_out": len(held), "S": scale, "seconds": seconds,
                       "history": history, "quantised": q,
                       "constant": {"loss": float(np.var(t_held)), "results": float(np.var(held.result)),
                                    "scores": float(np.var(scores_held))}}, f, indent=1)


def quantised_figures(network, held, t_held, scores_held):
    """The held-out figures of the network as the engine computes it, and
    its Outputs."""
    out = quantised_outputs(network, held)
    q = figures(data.sigmoid(out.z / network.s), held, t_held, scores_held)
    if network.has_policy:
        q["policy"] = policy_figures(out.rank, out.ce, held.labelled)
    return q, out


def describe_quantised(q):
    line = f"integer table held-out loss {q['loss']:.6f} (results {q['results']:.6f}, scores {q['scores']:.6f})"
    if "policy" in q:
        line += f"; policy ce {q['policy']['ce']:.4f}, top-1 {q['policy']['top1']:.4f}, top-3 {q['policy']['top3']:.4f}"
    return line


def export(args, net, scale, base=None):
    """Writes the weight file and the float model; on --from (not tuned) the
    file's own table, value head, Q, S and rules with the policy head added."""
    if args.policy == "neighbours":
        sys.exit("the neighbours' policy head has no place in the weight file: it is for measuring only")
    with torch.no_grad():
        table = net.stage.table().double().numpy()
        head = {k: v.detach().double().numpy() for k, v in net.head_arrays().items()}
    if base and not args.tune:
        network = weights.Network(base.a, {**base.head, "wp": head["wp"], "bp": head["bp"]}, base.q, base.s, base.rules)
    else:
        network = weights.Network(weights.quantise_table(table, args.q), head, args.q, scale, rules_mask(args.rules))
    data_bytes = weights.write(args.out, network)
    torch.save({"options": vars(args), "state": net.state_dict(), "S": scale}, float_path(args.out))
    print(f"wrote {args.out} ({len(data_bytes)} bytes, checksum {weights.checksum(data_bytes[:-4]):08x}); "
          f"table values {table.min():.3f} .. {table.max():.3f}, "
          f"{int(np.sum(np.abs(table) * args.q > weights.A_INT_LIMIT))} clipped")
    return network


def float_path(weights_path):
    return weights_path + ".float.pt"


def quantised_outputs(network, positions, batch=4096):
    """The engine's values (engine units) of the positions and, with a
    policy head, its ranks of the labelled moves and cross-entropies."""
    z, rank, ce = [], [], []
    for start in range(0, len(positions), batch):
        rows = np.arange(start, min(start + batch, len(positions)))
        boards, width, height = positions.boards(rows)
        a = network.activations(boards)
        area = (width * height).astype(np.float64)
        z.append(network.logits(a.sum(axis=1) / (network.q * area)[:, None]) * network.s)
        if network.has_policy:
            scores = network.policy_scores(boards, a)
            empty = np.isfinite(scores)
            target = positions.move_squares(rows, boards.shape[2])
            rank.append(policy_ranks(scores, empty, target))
            top = scores.max(axis=1, keepdims=True)
            log_sum = np.log(np.exp(scores - top).sum(axis=1)) + top[:, 0]
            ce.append(log_sum - scores[np.arange(len(rows)), target])
    join = lambda parts: np.concatenate(parts) if parts else None
    return Outputs(join(z) if z else np.zeros(0), join(rank), join(ce))


def quantised_values(network, positions, batch=4096):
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
    scale = network.s
    t_held = data.targets(held, scale, args.lam)
    scores_held = data.sigmoid(held.score / scale)
    q, quantised = quantised_figures(network, held, t_held, scores_held)
    print(f"S = {scale:.1f}, lambda = {args.lam}, {len(held)} positions: " + describe_quantised(q) +
          f"; a constant: results {np.var(held.result):.6f}, scores {np.var(scores_held):.6f}")
    try:
        saved = torch.load(float_path(args.check))
    except FileNotFoundError:
        print("no float model beside it: the float values are not compared")
        return
    kept = {k: saved["options"][k] for k in ("stage", "h", "k1", "k2", "hidden")}
    kept["policy"] = saved["options"].get("policy", "none")
    net = build(argparse.Namespace(**{**vars(args), **kept}))
    net.load_state_dict(saved["state"])
    net.eval()
    floated = outputs(net, held, inputs)
    diff = np.abs(floated.z * scale - quantised.z)
    print(f"float against integer over {len(held)} held-out positions: mean |difference| {diff.mean():.3f}, "
          f"largest {diff.max():.2f} engine units")
    if network.has_policy:
        f = policy_figures(floated.rank, floated.ce, held.labelled)
        print(f"float policy: ce {f['ce']:.4f}, top-1 {f['top1']:.4f}, top-3 {f['top3']:.4f}; the labelled move's "
              f"rank the same in {np.mean(floated.rank == quantised.rank):.4f} of the positions")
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
