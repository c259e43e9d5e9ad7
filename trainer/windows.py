"""Line windows and their shape ids (docs/window-network.md).

The window of square s in direction d is the 11 cells s + (k - 5) step(d),
k = 0..10; the network reads the ten around the centre. Cells: 0 empty,
1 X, 2 O, 3 off the board (a wall). A side (cells 4, 3, 2, 1, 0 or 6, 7, 8,
9, 10, nearest first) with n non-wall cells holding digits c_j has the side
index offset[n] + sum_{j<n} c_j 3^j; the shape id of sides l and r is
M (M + 1) / 2 + m with M = max(l, r), m = min(l, r).

Boards here are int8 arrays [..., rows, columns] = [y][x] of cell values in
the mover's frame (1 the side to move, 2 the other) or in X's frame; the
ids are computed for a batch of boards of one grid, squares outside each
board's width and height being walls (native.window_ids computes them
for batches; literal_ids reads them cell by cell)."""

import numpy as np

DIRECTIONS = ((1, 0), (0, 1), (1, -1), (1, 1))  # the engine's: horizontal, vertical, anti-diagonal, diagonal
SIDE_CELLS = 5
SIDE_OFFSET = (0, 1, 4, 13, 40, 121)
SIDE_COUNT = 364
SHAPE_COUNT = SIDE_COUNT * (SIDE_COUNT + 1) // 2  # 66430
EMPTY, OWN, OTHER, WALL = 0, 1, 2, 3  # OWN = X in X's frame


def side_index(cells):
    """The side index of a side's cells, nearest first (a sequence of five
    values 0..3); cells after the first wall are walls on a board and are
    not read."""
    n = 0
    while n < SIDE_CELLS and cells[n] != WALL:
        n += 1
    return SIDE_OFFSET[n] + sum(int(c) * 3 ** j for j, c in enumerate(cells[:n]))


def shape_id(left, right):
    big, small = max(left, right), min(left, right)
    return big * (big + 1) // 2 + small


def side_cells(index):
    """The five cells (nearest first) of a side index: the inverse of side_index."""
    n = max(i for i, o in enumerate(SIDE_OFFSET) if o <= index)
    rest, cells = index - SIDE_OFFSET[n], []
    for _ in range(n):
        rest, digit = divmod(rest, 3)
        cells.append(digit)
    return cells + [WALL] * (SIDE_CELLS - n)


def swap_colours(cells):
    return [{OWN: OTHER, OTHER: OWN}.get(int(c), int(c)) for c in cells]


def _side_tables():
    """For every base-4 code of five cells (nearest cell the lowest digit),
    the side index and the side index with the colours swapped."""
    plain = np.empty(4 ** SIDE_CELLS, dtype=np.int64)
    swapped = np.empty_like(plain)
    for code in range(4 ** SIDE_CELLS):
        cells = [(code >> (2 * j)) & 3 for j in range(SIDE_CELLS)]
        plain[code] = side_index(cells)
        swapped[code] = side_index(swap_colours(cells))
    return plain, swapped


SIDE_OF_CODE, SWAPPED_SIDE_OF_CODE = _side_tables()


def _pair_table():
    big = np.maximum.outer(np.arange(SIDE_COUNT), np.arange(SIDE_COUNT))
    small = np.minimum.outer(np.arange(SIDE_COUNT), np.arange(SIDE_COUNT))
    return big * (big + 1) // 2 + small


SHAPE_OF_SIDES = _pair_table()  # [left][right]


def shape_sides():
    """(big, small) side indices of every shape id, [SHAPE_COUNT] each."""
    big = np.repeat(np.arange(SIDE_COUNT), np.arange(1, SIDE_COUNT + 1))
    small = np.arange(SHAPE_COUNT) - big * (big + 1) // 2
    return big, small


def shape_cells():
    """The ten cells of every shape id, [SHAPE_COUNT][2][5]: the larger side
    index's cells first, each side nearest first."""
    cells = np.array([side_cells(i) for i in range(SIDE_COUNT)], dtype=np.int64)
    big, small = shape_sides()
    return np.stack([cells[big], cells[small]], axis=1)


def literal_ids(board, width, height):
    """The ids of one board ([height][width] cells) read cell by cell, the
    definition applied square by square (for the tests and the fixture):
    {(x, y, d): (id, id')}."""
    out = {}
    for y in range(height):
        for x in range(width):
            for d, (dx, dy) in enumerate(DIRECTIONS):
                def cell(k):
                    cx, cy = x + (k - 5) * dx, y + (k - 5) * dy
                    return int(board[cy][cx]) if 0 <= cx < width and 0 <= cy < height else WALL
                left = [cell(k) for k in (4, 3, 2, 1, 0)]
                right = [cell(k) for k in (6, 7, 8, 9, 10)]
                out[(x, y, d)] = (shape_id(side_index(left), side_index(right)),
                                  shape_id(side_index(swap_colours(left)), side_index(swap_colours(right))))
    return out
