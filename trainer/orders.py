"""The move picker's root orders that `morrow-selfplay export-order` writes
(selfplay/order_export.h): per move entry of the games, in file and game
order, the moves the picker hands out before its quiet stage (threats, or
the defences) and in it, on fresh ordering tables.

The file, little-endian: magic "MRWORDR1", u32 version 1, u32 0, u64 record
count; then per record u64 seed, u32 game index, u16 ply, u8 flags (bit 0
the mover must defend, bit 1 the picker ends before its quiet stage), u8
the mover's cell class of the search's best move (0xFF: none), u16 t, u16
q, and (t + q) u16 squares (x * 32 + y), the t before the quiet stage
first."""

import struct

import numpy as np

import games as games_file

MAGIC = b"MRWORDR1"
HEADER = struct.Struct("<8sIIQ")
RECORD = struct.Struct("<QIHBBHH")
DEFENCE, NO_QUIET_STAGE, NO_CLASS = 1, 2, 0xFF
QUIET_CLASS = 2  # the highest cell class of a quiet move (ClassThreeCombo)


class OrderFile:
    """The records as arrays: seed, index, ply, flags, best_class, and the
    squares of record k at squares[start[k]:start[k] + before[k]] (before
    the quiet stage) and then quiet[k] more (the quiet stage)."""

    def __init__(self, path):
        with open(path, "rb") as f:
            raw = f.read()
        magic, version, _, count = HEADER.unpack_from(raw)
        if magic != MAGIC or version != 1:
            raise ValueError(f"{path}: not an order file of version 1")
        fields = np.zeros((count, 7), dtype=np.uint64)
        start = np.zeros(count, dtype=np.int64)
        at = HEADER.size
        for k in range(count):
            fields[k] = record = RECORD.unpack_from(raw, at)
            at += RECORD.size
            start[k] = (at - HEADER.size) // 2
            at += 2 * (record[5] + record[6])
        if at != len(raw):
            raise ValueError(f"{path}: {len(raw) - at} bytes after the {count} records")
        self.seed, self.index = fields[:, 0], fields[:, 1].astype(np.int64)
        self.ply, self.flags = fields[:, 2].astype(np.int64), fields[:, 3].astype(np.int64)
        self.best_class = fields[:, 4].astype(np.int64)
        self.before, self.quiet = fields[:, 5].astype(np.int64), fields[:, 6].astype(np.int64)
        # The body as u16 from the first record on: every field and square is 2-byte aligned in it.
        self.squares = np.frombuffer(raw, dtype="<u2", offset=HEADER.size, count=(len(raw) - HEADER.size) // 2)
        self.start = start

    def __len__(self):
        return len(self.seed)

    def before_squares(self, k):
        return self.squares[self.start[k]:self.start[k] + self.before[k]]

    def quiet_squares(self, k):
        s = self.start[k] + self.before[k]
        return self.squares[s:s + self.quiet[k]]

    def quiet_masks(self, records, columns, squares):
        """[len(records)][squares] bool: the quiet-stage squares of the
        records on a grid of the given columns (square = y x columns + x)."""
        records = np.asarray(records, dtype=np.int64)
        counts = self.quiet[records]
        row = np.repeat(np.arange(len(records)), counts)
        # The k-th square of a record's quiet stage sits k after the stage's first.
        begin = self.start[records] + self.before[records]
        k = np.arange(int(counts.sum())) - np.repeat(np.cumsum(counts) - counts, counts)
        picked = self.squares[np.repeat(begin, counts) + k].astype(np.int64)
        mask = np.zeros((len(records), squares), dtype=bool)
        mask[row, (picked % games_file.GRID_STRIDE) * columns + picked // games_file.GRID_STRIDE] = True
        return mask
