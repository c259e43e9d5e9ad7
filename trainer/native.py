"""The trainer's inner loops in C (native/window_kernels.c): the shape ids of
a batch of boards, the pooled first stage and its gradient (alone, or with
the policy head's per-square projections), and a plain scatter-add of rows. Compiled on first use with the system's C compiler
(cc, with OpenMP) into build-trainer/ of the repository, loaded through
ctypes."""

import ctypes
import os
import subprocess

import numpy as np
import torch

import windows

_HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.join(_HERE, "native", "window_kernels.c")
LIBRARY = os.path.join(_HERE, "..", "build-trainer", "libwindow_kernels.so")

_library = None
_threads = 1


def set_threads(n):
    """The threads the kernels run on (torch's own threads are set apart)."""
    global _threads
    _threads = max(1, int(n))


def library():
    global _library
    if _library is None:
        if not os.path.exists(LIBRARY) or os.path.getmtime(LIBRARY) < os.path.getmtime(SOURCE):
            os.makedirs(os.path.dirname(LIBRARY), exist_ok=True)
            temporary = f"{LIBRARY}.{os.getpid()}"
            subprocess.run(["cc", "-O3", "-fopenmp", "-shared", "-fPIC", SOURCE, "-o", temporary], check=True)
            os.replace(temporary, LIBRARY)
        lib = ctypes.CDLL(LIBRARY)
        p, i64, i32 = ctypes.c_void_p, ctypes.c_int64, ctypes.c_int
        lib.window_ids.argtypes = [p, i64, i64, i64, p, p, p, p, i32]
        lib.pool_forward.argtypes = [p, p, i64, i64, p, i64, p, i32]
        lib.pool_backward.argtypes = [p, p, i64, i64, p, i64, p, p]
        lib.scatter_rows.argtypes = [p, i64, i64, p, i64, p]
        lib.square_forward.argtypes = [p, p, i64, i64, p, i64, p, i64, p, p, i32]
        lib.square_backward.argtypes = [p, p, i64, i64, p, i64, p, i64, p, p, p, p]
        for f in (lib.window_ids, lib.pool_forward, lib.pool_backward, lib.scatter_rows, lib.square_forward,
                  lib.square_backward):
            f.restype = None
        _library = lib
    return _library


# A side's base-4 code (nearest cell the lowest digit) -> its side index.
_SIDE_PLAIN = np.ascontiguousarray(windows.SIDE_OF_CODE, dtype=np.int32)
_SIDE_SWAPPED = np.ascontiguousarray(windows.SWAPPED_SIDE_OF_CODE, dtype=np.int32)


def window_ids(boards):
    """(own, other) int32 [B][rows * columns][4]: the shape ids of every
    square and direction of boards ([B][rows][columns] int8 cells), in the
    boards' colour frame and with the colours swapped."""
    boards = np.ascontiguousarray(boards, dtype=np.int8)
    b, rows, columns = boards.shape
    own = np.empty((b, rows * columns, 4), dtype=np.int32)
    other = np.empty_like(own)
    library().window_ids(boards.ctypes.data, b, rows, columns, _SIDE_PLAIN.ctypes.data, _SIDE_SWAPPED.ctypes.data,
                         own.ctypes.data, other.ctypes.data, _threads)
    return own, other


class Pool(torch.autograd.Function):
    """ids int32 [R][4], weight float32 [R], table float32 [T][H] ->
    out [R / squares][H]: out[r / squares] += weight[r] x clamp(sum of the
    four table rows of ids[r], 0, 1)."""

    @staticmethod
    def forward(ctx, ids, weight, squares, table):
        table = table.contiguous()
        assert ids.dtype == torch.int32 and ids.is_contiguous() and ids.shape[1] == 4
        assert weight.dtype == table.dtype == torch.float32 and weight.is_contiguous()
        assert len(ids) == len(weight) and len(ids) % squares == 0
        assert len(ids) == 0 or (int(ids.min()) >= 0 and int(ids.max()) < table.shape[0])
        out = torch.zeros((len(ids) // squares, table.shape[1]), dtype=torch.float32)
        library().pool_forward(ids.data_ptr(), weight.data_ptr(), len(ids), squares, table.data_ptr(),
                               table.shape[1], out.data_ptr(), _threads)
        ctx.save_for_backward(ids, weight, table)
        ctx.squares = squares
        return out

    @staticmethod
    def backward(ctx, grad):
        ids, weight, table = ctx.saved_tensors
        grad = grad.contiguous()
        grad_table = torch.zeros_like(table)
        library().pool_backward(ids.data_ptr(), weight.data_ptr(), len(ids), ctx.squares, table.data_ptr(),
                                table.shape[1], grad.data_ptr(), grad_table.data_ptr())
        return None, None, None, grad_table


class Squares(torch.autograd.Function):
    """Pool and the policy's per-square projections in one pass: ids, weight,
    squares and table as Pool, heads float32 [2][P][H] (per half, P
    projections) -> (pooled [R / squares][H] as Pool, proj [R][P]:
    proj[r][k] = heads[half of r][k] . clamp(sum of the four table rows of
    ids[r], 0, 1) where weight[r] != 0, else 0)."""

    @staticmethod
    def forward(ctx, ids, weight, squares, table, heads):
        table, heads = table.contiguous(), heads.contiguous()
        assert ids.dtype == torch.int32 and ids.is_contiguous() and ids.shape[1] == 4
        assert weight.dtype == table.dtype == heads.dtype == torch.float32 and weight.is_contiguous()
        assert len(ids) == len(weight) and len(ids) % (2 * squares) == 0
        assert heads.shape[0] == 2 and heads.shape[2] == table.shape[1] and table.shape[1] <= 256
        assert len(ids) == 0 or (int(ids.min()) >= 0 and int(ids.max()) < table.shape[0])
        pooled = torch.zeros((len(ids) // squares, table.shape[1]), dtype=torch.float32)
        proj = torch.empty((len(ids), heads.shape[1]), dtype=torch.float32)
        library().square_forward(ids.data_ptr(), weight.data_ptr(), len(ids), squares, table.data_ptr(),
                                 table.shape[1], heads.data_ptr(), heads.shape[1], pooled.data_ptr(),
                                 proj.data_ptr(), _threads)
        ctx.save_for_backward(ids, weight, table, heads)
        ctx.squares = squares
        return pooled, proj

    @staticmethod
    def backward(ctx, grad_pooled, grad_proj):
        ids, weight, table, heads = ctx.saved_tensors
        grad_pooled = torch.zeros((len(ids) // ctx.squares, table.shape[1])) if grad_pooled is None else grad_pooled
        grad_proj = torch.zeros((len(ids), heads.shape[1])) if grad_proj is None else grad_proj
        grad_pooled, grad_proj = grad_pooled.contiguous(), grad_proj.contiguous()
        # A table held fixed (a policy trained on a finished network) gets no gradient.
        grad_table = torch.zeros_like(table) if ctx.needs_input_grad[3] else None
        grad_heads = torch.zeros_like(heads)
        library().square_backward(ids.data_ptr(), weight.data_ptr(), len(ids), ctx.squares, table.data_ptr(),
                                  table.shape[1], heads.data_ptr(), heads.shape[1], grad_pooled.data_ptr(),
                                  grad_proj.data_ptr(), None if grad_table is None else grad_table.data_ptr(),
                                  grad_heads.data_ptr())
        return None, None, None, grad_table, grad_heads


class RowSum(torch.autograd.Function):
    """ids int64 [N][K], table [T][W] -> [N][W]: the sum of the K table
    rows of each row of ids."""

    @staticmethod
    def forward(ctx, ids, table):
        ctx.save_for_backward(ids)
        ctx.table_shape = table.shape
        return torch.nn.functional.embedding_bag(ids, table, mode="sum")

    @staticmethod
    def backward(ctx, g):
        (ids,) = ctx.saved_tensors
        g = g.contiguous()
        out = torch.zeros(ctx.table_shape, dtype=g.dtype)
        library().scatter_rows(ids.data_ptr(), ids.shape[0], ids.shape[1], g.data_ptr(), g.shape[1], out.data_ptr())
        return None, out
