"""The line-window network in PyTorch (docs/window-network.md).

Per square, from the side to move's frame: u = [sum_d A[id_d], sum_d
A[id'_d]] (the mover's shapes, then the other side's), a = clamp(u, 0, 1),
P the sum of a over the empty squares, x = P / (width x height); then two
clipped dense layers and the logit z. The policy head, when there is one,
scores every empty square from its a (and its neighbours'). The first stage, the table A of a
vector of H values per shape id, is learned in one of three ways:

  table   A itself, one free row per shape;
  cells   a small network over the window's ten cells (one-hot of 4 states
          each -> hidden ReLU units -> H), averaged over the window and its
          mirror image and tabulated for every shape id, so that shapes the
          data seldom shows get the vectors of the shapes they resemble;
  hybrid  cells plus a free row per shape held near zero by weight decay."""

import math

import numpy as np
import torch

import native
import windows

A_LIMIT = 8191 / 512  # |A| x 4 x Q must fit int16 at Q = 512


class TableStage(torch.nn.Module):
    kind = "table"

    def __init__(self, h):
        super().__init__()
        # Four directions summed start near 0.5, mid-way in the clipped range.
        self.a = torch.nn.Parameter(0.075 + 0.1 * torch.rand(windows.SHAPE_COUNT, h))

    def table(self):
        return self.a

    def clip(self):
        with torch.no_grad():
            self.a.clamp_(-A_LIMIT, A_LIMIT)

    def decayed(self):
        return []


class CellStage(torch.nn.Module):
    """The table as a network of the ten cells: slot k (0..4 the larger
    side index's cells nearest first, 5..9 the other side's) in state c adds
    the row e[4k + c] to the hidden sums; hidden ReLU units, then a linear
    map to H. The window read both ways round is averaged, so the table is
    mirror-invariant whatever the weights."""

    kind = "cells"

    def __init__(self, h, hidden=128, residual=False):
        super().__init__()
        cells = torch.from_numpy(windows.shape_cells().reshape(windows.SHAPE_COUNT, 10))
        slots = torch.arange(10) * 4
        mirrored = torch.cat([cells[:, 5:], cells[:, :5]], 1)
        self.register_buffer("rows", torch.cat([cells + slots, mirrored + slots], 0).contiguous())
        self.e = torch.nn.Parameter(torch.randn(40, hidden) / math.sqrt(10))
        self.b = torch.nn.Parameter(torch.zeros(hidden))
        self.out = torch.nn.Linear(hidden, h)
        with torch.no_grad():
            self.out.weight.mul_(0.5)
            self.out.bias.fill_(0.125)
        self.residual = torch.nn.Parameter(torch.zeros(windows.SHAPE_COUNT, h)) if residual else None
        if residual:
            self.kind = "hybrid"

    def table(self):
        hidden = torch.relu(native.RowSum.apply(self.rows, self.e) + self.b)
        both = self.out(hidden)
        table = 0.5 * (both[:windows.SHAPE_COUNT] + both[windows.SHAPE_COUNT:])
        if self.residual is not None:
            table = table + self.residual
        return table

    def clip(self):
        if self.residual is not None:
            with torch.no_grad():
                self.residual.clamp_(-A_LIMIT, A_LIMIT)

    def decayed(self):
        return [self.residual] if self.residual is not None else []


def make_stage(kind, h, hidden=128):
    if kind == "table":
        return TableStage(h)
    if kind in ("cells", "hybrid"):
        return CellStage(h, hidden, residual=kind == "hybrid")
    raise ValueError(f"unknown first stage {kind}")


# The policy heads: none; linear, pi_s = wp . a_s + bp; neighbours, the
# linear score plus wo . (the sum of a_n over s's four orthogonal
# neighbours) + wd . (the sum over its four diagonal ones), a_n taken as 0
# for an occupied or off-board neighbour. a_s is the square's clamped vector
# in the mover's frame (its mover's half first).
POLICY_KINDS = ("none", "linear", "neighbours")
POLICY_PROJECTIONS = {"none": 0, "linear": 1, "neighbours": 3}


def neighbour_sums(grid, diagonal):
    """[B][rows][columns] -> the sum of each square's four orthogonal (or
    diagonal) neighbours, zero beyond the grid."""
    padded = torch.nn.functional.pad(grid, (1, 1, 1, 1))
    rows, columns = grid.shape[1], grid.shape[2]

    def at(dy, dx):
        return padded[:, 1 + dy:1 + dy + rows, 1 + dx:1 + dx + columns]
    if diagonal:
        return at(-1, -1) + at(-1, 1) + at(1, -1) + at(1, 1)
    return at(-1, 0) + at(1, 0) + at(0, -1) + at(0, 1)


class WindowNet(torch.nn.Module):
    def __init__(self, stage, h, k1=32, k2=32, policy="none"):
        super().__init__()
        self.stage, self.h, self.k1, self.k2, self.policy = stage, h, k1, k2, policy
        self.l1 = self._layer(k1, 2 * h)
        self.l2 = self._layer(k2, k1)
        self.l3 = torch.nn.Linear(k2, 1)
        with torch.no_grad():
            self.l3.weight.uniform_(-1 / math.sqrt(k2), 1 / math.sqrt(k2))
            self.l3.bias.zero_()
        if policy not in POLICY_KINDS:
            raise ValueError(f"unknown policy head {policy}")
        if policy != "none":
            # Rows: wp, then wo and wd for the neighbours; the policy starts uniform.
            self.wp = torch.nn.Parameter(torch.zeros(POLICY_PROJECTIONS[policy], 2 * h))
            self.bp = torch.nn.Parameter(torch.zeros(1))

    @staticmethod
    def _layer(outputs, inputs):
        # Inputs near 0.5 put every unit mid-way in its clipped range.
        layer = torch.nn.Linear(inputs, outputs)
        with torch.no_grad():
            layer.weight.uniform_(-1 / math.sqrt(inputs), 1 / math.sqrt(inputs))
            layer.bias.copy_(0.5 - 0.5 * layer.weight.sum(1))
        return layer

    @staticmethod
    def _rows(own, other, empty, area):
        """The kernels' rows ([position][half][square]) and their weights."""
        ids = torch.cat([own, other], 1).view(-1, 4)
        weight = (empty / area[:, None]).repeat(1, 2).view(-1)
        return ids, weight

    def pooled(self, own, other, empty, area, table=None):
        """x [B][2H]: own and other are the ids [B][squares][4] in the
        mover's frame and with the colours swapped, empty [B][squares] 1 for
        an empty square, area [B] width x height."""
        table = self.stage.table() if table is None else table
        b, squares, _ = own.shape
        ids, weight = self._rows(own, other, empty, area)
        return native.Pool.apply(ids, weight, squares, table).view(b, 2 * self.h)

    def pooled_and_policy(self, own, other, empty, area, columns, table=None):
        """(x [B][2H] as pooled, the policy scores [B][squares]; the scores
        of occupied squares are not scores and are left as they come)."""
        table = self.stage.table() if table is None else table
        b, squares, _ = own.shape
        ids, weight = self._rows(own, other, empty, area)
        heads = self.wp.view(-1, 2, self.h).transpose(0, 1)  # [half][projection][H]
        pooled, proj = native.Squares.apply(ids, weight, squares, table, heads)
        proj = proj.view(b, 2, squares, -1).sum(1)
        scores = proj[:, :, 0] + self.bp
        if self.policy == "neighbours":
            rows = squares // columns
            for k, diagonal in ((1, False), (2, True)):
                scores = scores + neighbour_sums(proj[:, :, k].reshape(b, rows, columns), diagonal).reshape(b, squares)
        return pooled.view(b, 2 * self.h), scores

    def head(self, x):
        h1 = torch.clamp(self.l1(x), 0, 1)
        h2 = torch.clamp(self.l2(h1), 0, 1)
        return self.l3(h2).squeeze(1)

    def forward(self, own, other, empty, area, columns, table=None):
        """z [B]; with a policy head (z, the policy scores [B][squares])."""
        if self.policy == "none":
            return self.head(self.pooled(own, other, empty, area, table))
        x, scores = self.pooled_and_policy(own, other, empty, area, columns, table)
        return self.head(x), scores

    def head_arrays(self):
        """The head as the weight file stores it: W1 [K1][2H], b1, W2
        [K2][K1], b2, w3 [K2], b3 [1], float32; then the policy's wp [2H],
        bp [1] (and wo, wd [2H] for the neighbours)."""
        arrays = {"w1": self.l1.weight, "b1": self.l1.bias, "w2": self.l2.weight, "b2": self.l2.bias,
                  "w3": self.l3.weight.reshape(-1), "b3": self.l3.bias.reshape(1)}
        if self.policy != "none":
            arrays.update(wp=self.wp[0], bp=self.bp)
        if self.policy == "neighbours":
            arrays.update(wo=self.wp[1], wd=self.wp[2])
        return arrays


class Inputs:
    """Turns boards in the mover's frame into the network's inputs: the ids
    [B][squares][4] as they are and with the colours swapped, empty
    [B][squares], area [B] and the grid's columns (squares = y x columns + x)."""

    def __call__(self, boards, width, height):
        own, other = native.window_ids(boards)
        boards = np.asarray(boards)
        empty = torch.from_numpy((boards == windows.EMPTY).reshape(len(boards), -1).astype(np.float32))
        area = torch.from_numpy((np.asarray(width) * np.asarray(height)).astype(np.float32))
        return torch.from_numpy(own), torch.from_numpy(other), empty, area, boards.shape[-1]
