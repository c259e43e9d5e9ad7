"""The trainer's definitions checked against literal readings of them: window
ids (side index, shape id, the batch kernel against a square-by-square
reading, mirror and colour-swap invariants), the games reader against
hand-made files (whole and in pieces), the boards it builds, the pooled
first stage, the policy's per-square scores and their gradients against
plain torch, the policy's loss and ranks, and the weight file's round trip
and the engine's value and policy scores against a square-by-square
computation."""

import contextlib
import io
import lzma
import os
import struct
import sys
import tempfile
import unittest

import numpy as np
import torch

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))

import games  # noqa: E402
import make_fixture  # noqa: E402
import measure  # noqa: E402
import native  # noqa: E402
import orders  # noqa: E402
import positions  # noqa: E402
import train  # noqa: E402
import weights  # noqa: E402
import windows  # noqa: E402
import winnet  # noqa: E402

REPO = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
E, X, O, W = windows.EMPTY, windows.OWN, windows.OTHER, windows.WALL


def random_board(rng, width, height, fill):
    board = rng.choice([E, X, O], size=(height, width), p=[1 - fill, fill / 2, fill / 2]).astype(np.int8)
    return board


def batch_of(boards_and_sizes):
    """Boards of several sizes on one grid, walls beyond each."""
    rows = max(b.shape[0] for b in boards_and_sizes)
    columns = max(b.shape[1] for b in boards_and_sizes)
    out = np.full((len(boards_and_sizes), rows, columns), W, dtype=np.int8)
    for i, b in enumerate(boards_and_sizes):
        out[i, :b.shape[0], :b.shape[1]] = b
    return out


class SideAndShape(unittest.TestCase):
    def test_side_index_by_hand(self):
        cases = [([W] * 5, 0), ([E] * 5, 121), ([E, W, W, W, W], 1), ([O, W, W, W, W], 3),
                 ([X, E, W, W, W], 4 + 1), ([E, X, W, W, W], 4 + 3), ([X, X, X, X, X], 121 + 1 + 3 + 9 + 27 + 81),
                 ([O] * 5, 363), ([O, O, O, O, W], 40 + 2 * 40), ([X, W, X, O, E], 2)]  # cells past a wall unread
        for cells, index in cases:
            self.assertEqual(windows.side_index(cells), index, cells)

    def test_sides_and_shapes_are_numbered_one_to_one(self):
        self.assertEqual([windows.side_index(windows.side_cells(i)) for i in range(windows.SIDE_COUNT)],
                         list(range(windows.SIDE_COUNT)))
        ids = windows.SHAPE_OF_SIDES
        self.assertTrue(np.array_equal(ids, ids.T))
        upper = ids[np.triu_indices(windows.SIDE_COUNT)]
        self.assertEqual(sorted(upper.tolist()), list(range(windows.SHAPE_COUNT)))
        self.assertEqual(windows.SHAPE_COUNT, 66430)
        big, small = windows.shape_sides()
        self.assertTrue(np.array_equal(ids[big, small], np.arange(windows.SHAPE_COUNT)))
        cells = windows.shape_cells()
        for i in (0, 1, 7380, 40000, 66429):
            self.assertEqual(windows.shape_id(windows.side_index(cells[i, 0]), windows.side_index(cells[i, 1])), i)


class WindowIds(unittest.TestCase):
    def test_batch_kernel_matches_the_literal_reading_on_boards_of_every_shape(self):
        rng = np.random.default_rng(1)
        boards = [random_board(rng, w, h, fill) for w, h, fill in
                  [(15, 15, 0.3), (5, 5, 0.5), (12, 7, 0.4), (7, 12, 0.2), (20, 20, 0.6), (15, 15, 0.0), (9, 20, 1.0)]]
        own, other = native.window_ids(batch_of(boards))
        columns = max(b.shape[1] for b in boards)
        for i, board in enumerate(boards):
            height, width = board.shape
            for (x, y, d), (plain, swapped) in windows.literal_ids(board, width, height).items():
                self.assertEqual((own[i, y * columns + x, d], other[i, y * columns + x, d]), (plain, swapped),
                                 (i, x, y, d))

    def test_mirror_rotation_and_colour_swap_invariants(self):
        rng = np.random.default_rng(2)
        board = random_board(rng, 13, 9, 0.4)
        h, w = board.shape
        own, other = (a[0].reshape(h, w, 4) for a in native.window_ids(board[None]))
        # Left-right mirror: horizontal and vertical windows keep their ids, the diagonals exchange.
        m_own, _ = (a[0].reshape(h, w, 4) for a in native.window_ids(board[None, :, ::-1].copy()))
        np.testing.assert_array_equal(m_own[:, ::-1][..., [0, 1, 3, 2]], own)
        # Half-turn: every window read backwards, the same shape.
        r_own, _ = (a[0].reshape(h, w, 4) for a in native.window_ids(board[None, ::-1, ::-1].copy()))
        np.testing.assert_array_equal(r_own[::-1, ::-1], own)
        # Colours swapped: the ids and the swapped ids exchange.
        swapped = np.where(board == X, O, np.where(board == O, X, board)).astype(np.int8)
        s_own, s_other = (a[0].reshape(h, w, 4) for a in native.window_ids(swapped[None]))
        np.testing.assert_array_equal(s_own, other)
        np.testing.assert_array_equal(s_other, own)


def encode_game(seed, index, width, height, rule, winner, opening, moves):
    body = struct.pack("<QIBBBBIHH", seed, index, width, height, rule, winner, 40000, len(opening), len(moves))
    body += b"".join(struct.pack("<H", s) for s in opening)
    body += b"".join(struct.pack("<HHhBB", *m) for m in moves)
    return struct.pack("<I", len(body)) + body


def splitmix_literal(state):
    state = (state + 0x9E3779B97F4A7C15) & (2**64 - 1)
    z = state
    z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) & (2**64 - 1)
    z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) & (2**64 - 1)
    return state, z ^ (z >> 31)


def sq(x, y):
    return x * 32 + y


class Reader(unittest.TestCase):
    HEADER = games.MAGIC + struct.pack("<II", 1, 0)

    def setUp(self):
        self.won = encode_game(3, 9, 15, 15, 0, 2, [sq(7, 7), sq(8, 8)],
                               [(sq(6, 6), sq(6, 6), 100, 1, 9), (sq(9, 9), 0xFFFF, -50, 1 | 2, 11),
                                (sq(5, 5), sq(5, 5), 20, 0, 12), (sq(10, 10), sq(10, 10), 31990, 1 | 4, 13)])
        self.drawn = encode_game(2**63 + 5, 10, 12, 7, 1, 0, [], [(sq(11, 6), sq(11, 6), -7, 1, 3)])

    def test_fields_positions_and_results(self):
        g, torn = games.parse(self.HEADER + self.won + self.drawn + self.won[:30])
        self.assertTrue(torn)
        self.assertEqual((g.game_count, len(g)), (2, 5))
        np.testing.assert_array_equal(g.ply, [2, 3, 4, 5, 0])
        np.testing.assert_array_equal(g.score, [100, -50, 20, 31990, -7])
        np.testing.assert_array_equal(g.depth, [9, 11, 12, 13, 3])
        np.testing.assert_array_equal(g.result, [0, 1, 0, 1, 0.5])  # white won: black to move at even plies
        np.testing.assert_array_equal(g.proven, [False, False, False, True, False])
        np.testing.assert_array_equal(g.first, [True, True, False, True, True])
        np.testing.assert_array_equal(g.flags & games.RANDOM_MOVE, [0, 2, 0, 0, 0])
        np.testing.assert_array_equal(g.best, [sq(6, 6), 0xFFFF, sq(5, 5), sq(10, 10), sq(11, 6)])
        np.testing.assert_array_equal(g.position_stones(3), [sq(7, 7), sq(8, 8), sq(6, 6), sq(9, 9), sq(5, 5)])
        self.assertEqual(len(g.position_stones(4)), 0)
        np.testing.assert_array_equal((g.width, g.height, g.rule), ([15, 12], [15, 7], [0, 1]))
        for k, (seed, index) in enumerate([(3, 9), (2**63 + 5, 10)]):
            state = seed ^ ((index * 0xD1B54A32D192ED03) & (2**64 - 1))
            state, _ = splitmix_literal(state)
            _, mixed = splitmix_literal(state)
            self.assertEqual(int(g.id[k]), mixed >> 32)

    def test_whole_files_torn_tails_and_refusals(self):
        g, torn = games.parse(self.HEADER + self.won)
        self.assertFalse(torn)
        self.assertEqual(len(g), 4)
        with tempfile.TemporaryDirectory() as folder:
            import lzma
            path = os.path.join(folder, "a.games.xz")
            with lzma.open(path, "wb") as f:
                f.write(self.HEADER + self.won + self.drawn)
            both = games.read_files([path, path])
            self.assertEqual((both.game_count, len(both)), (4, 10))
            np.testing.assert_array_equal(both.position_stones(9), [])
            np.testing.assert_array_equal(both.position_stones(8), both.position_stones(3))
        self.assertEqual(len(games.parse(self.HEADER[:10])[0]), 0)
        self.assertTrue(games.parse(self.HEADER[:10])[1])
        bad_length = self.won[:4] + self.won[4:-8]  # the length word promises more than the counts hold
        short = struct.pack("<I", len(bad_length) - 4) + bad_length[4:]
        refused = {"magic": b"MRWGAMEX" + self.HEADER[8:] + self.won,
                   "version": games.MAGIC + struct.pack("<II", 2, 0) + self.won,
                   "length": self.HEADER + short,
                   "off the board": self.HEADER + encode_game(1, 1, 15, 15, 0, 0, [sq(15, 0)], []),
                   "on a stone": self.HEADER + encode_game(1, 1, 15, 15, 0, 0, [sq(3, 3)], [(sq(3, 3), 0, 0, 1, 1)]),
                   "size": self.HEADER + encode_game(1, 1, 21, 15, 0, 0, [], [])}
        for what, data in refused.items():
            with self.subTest(what), self.assertRaises(ValueError):
                games.parse(data)

    def test_a_file_kept_in_pieces_reads_as_the_whole_file(self):
        records = [encode_game(1, i, 15, 15, 0, i % 3, [sq(7, 7)], [(sq(i % 15, 0), sq(i % 15, 0), i, 1, 5)])
                   for i in range(7)]
        whole = self.HEADER + b"".join(records)
        with tempfile.TemporaryDirectory() as folder:
            def write(name, data, compress=True):
                path = os.path.join(folder, name)
                with (lzma.open(path, "wb") if compress else open(path, "wb")) as f:
                    f.write(data)
                return path
            full = write("w.games", whole, compress=False)
            # Pieces as data/ keeps them: the first with the header, the later ones records only.
            first = write("s.games.xz", self.HEADER + b"".join(records[:2]))
            second = write("s.2.games.xz", b"".join(records[2:5]))
            third = write("s.3.games", b"".join(records[5:]) + records[0][:11], compress=False)
            other = write("t.games.xz", self.HEADER + records[3])
            tenth = write("u.10.games.xz", records[4])
            # Later pieces before their first, as a shell lists them; files in the order of their first pieces.
            self.assertEqual(games.files_of([second, third, other, first]), [[other], [first, second, third]])
            reported = []
            joined = games.read_files([third, second, first], report=reported.append)
            self.assertEqual(reported, [third])
            expected = games.parse(whole)[0]
            for name in games.Games.GAME_FIELDS + games.Games.POSITION_FIELDS:
                np.testing.assert_array_equal(getattr(joined, name), getattr(expected, name), name)
            np.testing.assert_array_equal(joined.stones, expected.stones)
            self.assertEqual(len(games.read_files([full, full])), 2 * len(expected))  # whole files may repeat
            cut = write("c.games.xz", self.HEADER + records[0] + records[1][:9])
            cut_later = write("c.2.games.xz", records[1][9:])
            headed = write("h.games.xz", self.HEADER + records[0])
            headed_later = write("h.2.games.xz", self.HEADER + records[1])
            refused = {"a later piece without its first": [second],
                       "a gap": [first, third],
                       "ten without two to nine": [write("u.games.xz", self.HEADER), tenth],
                       "a piece twice": [first, second, second],
                       "a first piece twice with later ones": [first, first, second],
                       "a piece ending inside a record": [cut, cut_later],
                       "a later piece with a header": [headed, headed_later]}
            for what, paths in refused.items():
                with self.subTest(what), self.assertRaises(ValueError):
                    games.read_files(paths)

    def test_committed_games_and_the_boards_built_from_them(self):
        paths = [os.path.join(REPO, "tests", "data", f"selfplay-{r}-15x15.games") for r in ("exact", "renju")]
        g = games.read_files(paths)
        self.assertGreater(len(g), 20)
        self.assertEqual(set(g.rule.tolist()), {0, 2})
        rows = np.arange(len(g))
        boards, width, height = positions.board_batch(g, rows)
        for p in rows:
            stones = [(int(s) // 32, int(s) % 32) for s in g.position_stones(p)]
            expected = make_fixture.mover_frame(stones, int(width[p]), int(height[p]))
            np.testing.assert_array_equal(boards[p], expected)
        training, held = positions.load(paths, rules={0})
        self.assertTrue(np.all(held.game_id % 10 == 0) and np.all(training.game_id % 10 != 0))
        self.assertEqual(len(training) + len(held), int(np.sum(g.first & (g.rule[g.game] == 0))))


class PooledStage(unittest.TestCase):
    def test_pool_and_its_gradient_match_plain_torch(self):
        rng = np.random.default_rng(3)
        boards = batch_of([random_board(rng, 15, 15, 0.3), random_board(rng, 9, 6, 0.5), random_board(rng, 15, 15, 0)])
        width, height = np.array([15, 9, 15]), np.array([15, 6, 15])
        own, other, empty, area, _ = winnet.Inputs()(boards, width, height)
        table = (torch.rand(windows.SHAPE_COUNT, 8) * 0.6 - 0.1).requires_grad_()
        net = winnet.WindowNet(winnet.TableStage(8), 8, 4, 4)
        x = net.pooled(own, other, empty, area, table)
        weight = torch.randn(x.shape)
        (x * weight).sum().backward()
        got = table.grad.clone()
        table.grad = None
        u = table[torch.cat([own, other], 1).long()].sum(2).view(3, 2, -1, 8)
        reference = (torch.clamp(u, 0, 1) * empty[:, None, :, None]).sum(2).reshape(3, 16) / area[:, None]
        (reference * weight).sum().backward()
        torch.testing.assert_close(x, reference)
        torch.testing.assert_close(got, table.grad, atol=1e-4, rtol=1e-4)

    def test_cells_table_is_mirror_invariant_and_trains(self):
        torch.manual_seed(4)
        stage = winnet.CellStage(4, 16)
        table = stage.table()
        cells = torch.from_numpy(windows.shape_cells().reshape(-1, 10))
        # The network read with either side first: the table is their mean, whatever the weights.
        def direct(c):
            return stage.out(torch.relu(stage.e[c + torch.arange(10) * 4].sum(1) + stage.b))
        ids = torch.tensor([0, 5, 7381, 66429])
        mirrored = torch.cat([cells[ids, 5:], cells[ids, :5]], 1)
        torch.testing.assert_close(table[ids], 0.5 * (direct(cells[ids]) + direct(mirrored)))
        table.sum().backward()
        self.assertGreater(float(stage.e.grad.abs().sum()), 0)


def literal_policy(a, wp, bp, empty, rows, columns, neighbours=None):
    """Policy scores square by square: a [B][squares][2H] (0 for occupied
    squares), wp [2H]; neighbours (wo, wd) add wo . a_n of the four
    orthogonal and wd . a_n of the four diagonal neighbours n on the grid."""
    b = a.shape[0]
    scores = torch.zeros(b, rows * columns)
    for i in range(b):
        for y in range(rows):
            for x in range(columns):
                s = y * columns + x
                v = a[i, s] @ wp + bp
                if neighbours is not None:
                    for dy in (-1, 0, 1):
                        for dx in (-1, 0, 1):
                            if (dx or dy) and 0 <= x + dx < columns and 0 <= y + dy < rows:
                                w = neighbours[1] if dx and dy else neighbours[0]
                                v = v + a[i, (y + dy) * columns + x + dx] @ w
                scores[i, s] = v
    return scores * empty


class PolicyHead(unittest.TestCase):
    def test_scores_and_gradients_match_plain_torch(self):
        rng = np.random.default_rng(9)
        boards = batch_of([random_board(rng, 9, 9, 0.3), random_board(rng, 6, 5, 0.5), random_board(rng, 9, 9, 0)])
        own, other, empty, area, columns = winnet.Inputs()(boards, [9, 6, 9], [9, 5, 9])
        for kind in ("linear", "neighbours"):
            with self.subTest(kind):
                torch.manual_seed(10)
                net = winnet.WindowNet(winnet.TableStage(4), 4, 3, 2, kind)
                with torch.no_grad():
                    net.wp.normal_()
                    net.bp.fill_(0.25)
                table = (torch.rand(windows.SHAPE_COUNT, 4) * 0.6 - 0.1).requires_grad_()
                x, scores = net.pooled_and_policy(own, other, empty, area, columns, table)
                weight_x, weight_s = torch.randn(x.shape), torch.randn(scores.shape) * empty
                ((x * weight_x).sum() + (scores * weight_s).sum()).backward()
                got = table.grad.clone(), net.wp.grad.clone(), net.bp.grad.clone()
                table.grad = net.wp.grad = net.bp.grad = None
                u = table[torch.cat([own, other], 1).long()].sum(2).view(3, 2, -1, 4)
                a = torch.clamp(u, 0, 1) * empty[:, None, :, None]
                reference_x = a.sum(2).reshape(3, 8) / area[:, None]
                extra = (net.wp[1], net.wp[2]) if kind == "neighbours" else None
                reference = literal_policy(torch.cat([a[:, 0], a[:, 1]], 2), net.wp[0], net.bp, empty, 9, 9, extra)
                ((reference_x * weight_x).sum() + (reference * weight_s).sum()).backward()
                torch.testing.assert_close(x, reference_x)
                torch.testing.assert_close(scores * empty, reference)
                for mine, theirs in zip(got, (table.grad, net.wp.grad, net.bp.grad)):
                    torch.testing.assert_close(mine, theirs, atol=2e-4, rtol=1e-4)

    def test_loss_counts_the_empty_squares_of_labelled_positions_only(self):
        scores = torch.tensor([[2.0, 0.5, 9.0, -1.0], [0.0, 1.0, 2.0, 3.0], [1.0, 1.0, 1.0, 1.0]])
        empty = torch.tensor([[1.0, 1.0, 0.0, 1.0], [1.0, 1.0, 1.0, 1.0], [1.0, 0.0, 1.0, 1.0]])
        target = torch.tensor([1, 3, 1])  # the third position's label is on a stone
        labelled = torch.tensor([True, False, True])
        got = train.policy_loss(scores, empty, target, labelled)
        # Only the first position counts, over its three empty squares.
        expected = -(0.5 - np.log(np.exp(2.0) + np.exp(0.5) + np.exp(-1.0)))
        self.assertAlmostEqual(float(got), expected, places=5)
        changed = scores.clone()
        changed[0, 2] = -50.0  # an occupied square's score is not a score
        changed[1] = 0.0  # nor an unlabelled position's
        self.assertAlmostEqual(float(train.policy_loss(changed, empty, target, labelled)), expected, places=5)
        # Ranks among the empty squares, a tie counted against the move.
        ranks = train.policy_ranks(scores.numpy(), empty.numpy() > 0, np.array([0, 1, 2]))
        np.testing.assert_array_equal(ranks, [0, 2, 2])


class WeightFile(unittest.TestCase):
    def network(self, seed=5, h=4, k1=3, k2=2, flags=0):
        rng = np.random.default_rng(seed)
        a = rng.integers(-600, 900, (windows.SHAPE_COUNT, h))
        head = {name: rng.normal(0, 1, shape) for name, shape in weights.head_shapes(h, k1, k2, flags)}
        return weights.Network(a, head, 512, 1034.5, 1)

    def test_round_trip_layout_and_refusals(self):
        net = self.network()
        data = net.to_bytes()
        self.assertEqual(len(data), 40 + windows.SHAPE_COUNT * 4 * 2 + 4 * (3 * 8 + 3 + 2 * 3 + 2 + 2 + 1) + 4)
        magic, version, h, k1, k2, q, s, rules, flags = struct.unpack_from("<8sIIIIIfII", data)
        self.assertEqual((magic, version, h, k1, k2, q, rules, flags), (b"MRWWNET1", 1, 4, 3, 2, 512, 1, 0))
        self.assertAlmostEqual(s, 1034.5)
        np.testing.assert_array_equal(np.frombuffer(data, "<i2", 4, 40), net.a[0])  # shape 0's row first
        first_head = 40 + windows.SHAPE_COUNT * 8
        np.testing.assert_array_equal(np.frombuffer(data, "<f4", 8, first_head), net.head["w1"][0])  # W1 row-major
        self.assertEqual(struct.unpack_from("<I", data, len(data) - 4)[0], weights.checksum(data[:-4]))
        back = weights.parse(data)
        self.assertEqual(back.to_bytes(), data)

        def flipped(at):
            d = bytearray(data)
            d[at] ^= 1
            return bytes(d)
        for what, bad in {"magic": flipped(0), "version": flipped(8), "H": flipped(12), "K1": flipped(16),
                          "table byte": flipped(100), "head byte": flipped(first_head + 3),
                          "checksum": flipped(len(data) - 1), "short": data[:-1], "long": data + b"\0",
                          "header only": data[:40]}.items():
            with self.subTest(what), self.assertRaises(ValueError):
                weights.parse(bad)

    def test_policy_head_round_trip_and_scores_square_by_square(self):
        net = self.network(flags=weights.FLAG_POLICY)
        self.assertTrue(net.has_policy)
        data = net.to_bytes()
        plain = self.network().to_bytes()
        self.assertEqual(len(data), len(plain) + 4 * (8 + 1))
        self.assertEqual(struct.unpack_from("<I", data, 36)[0], 1)  # flags
        after_value = len(plain) - 4
        np.testing.assert_array_equal(np.frombuffer(data, "<f4", 8, after_value), net.head["wp"])
        np.testing.assert_array_equal(np.frombuffer(data, "<f4", 1, after_value + 32), net.head["bp"])
        back = weights.parse(data)
        self.assertEqual(back.to_bytes(), data)
        self.assertTrue(back.has_policy)
        for what, bad in {"no policy flag": plain[:36] + struct.pack("<I", 1) + plain[40:],
                          "an unknown flag": data[:36] + struct.pack("<I", 3) + data[40:]}.items():
            with self.subTest(what), self.assertRaises(ValueError):
                body = bad[:-4]
                weights.parse(body + struct.pack("<I", weights.checksum(body)))
        with self.assertRaises(ValueError):  # a policy head without its flag
            weights.Network(net.a, net.head, 512, 1000.0, 1, flags=0).to_bytes()

        rng = np.random.default_rng(11)
        for width, height, count in [(15, 15, 0), (15, 15, 30), (7, 11, 9)]:
            stones = make_fixture.random_stones(rng, width, height, count)
            board = make_fixture.mover_frame(stones, width, height)
            ids = windows.literal_ids(board, width, height)
            scores = back.policy_scores(board[None])[0]
            for y in range(height):
                for x in range(width):
                    if board[y][x] != E:
                        self.assertEqual(scores[y * width + x], -np.inf)
                        continue
                    u = np.zeros(8, dtype=np.int64)
                    for d in range(4):
                        plain_id, swapped = ids[(x, y, d)]
                        u += np.concatenate([back.a[plain_id], back.a[swapped]]).astype(np.int64)
                    a = np.clip(u, 0, 512) / 512
                    expected = a @ back.head["wp"].astype(np.float64) + float(back.head["bp"][0])
                    self.assertAlmostEqual(scores[y * width + x], expected, places=9)

    def test_fixture_lines_of_a_policy_net(self):
        net = self.network(flags=weights.FLAG_POLICY)
        stones = [(0, 0), (2, 1), (3, 3)]
        lines = make_fixture.case_lines(net, 5, 4, stones)
        self.assertEqual([line.split()[0] for line in lines], ["case", "pooled", "value", "policy"])
        entries = [word.split(":") for word in lines[3].split()[1:]]
        squares = [tuple(int(v) for v in square.split(",")) for square, _ in entries]
        empty = [(x, y) for x in range(5) for y in range(4) if (x, y) not in stones]
        self.assertEqual(squares, empty)  # every empty square once, x first, then y
        board = make_fixture.mover_frame(stones, 5, 4)
        scores = net.policy_scores(board[None])[0]
        for (x, y), (_, score) in zip(squares, entries):
            self.assertGreaterEqual(len(score.split(".")[1]), 4)
            self.assertAlmostEqual(float(score), scores[y * 5 + x], places=5)
        self.assertEqual(len(make_fixture.case_lines(self.network(), 5, 4, stones)), 3)

    def test_checksum_known_values(self):
        self.assertEqual(weights.checksum(b""), 0x811C9DC5)
        self.assertEqual(weights.checksum(b"a"), 0xE40C292C)
        self.assertEqual(weights.checksum(b"foobar"), 0xBF9CF968)

    def test_quantise_rounds_and_clips(self):
        np.testing.assert_array_equal(weights.quantise_table(np.array([[0.5, -0.25, 1 / 1024, 20.0, -16.0]])),
                                      [[256, -128, 0, 8191, -8191]])

    def test_engine_value_against_a_square_by_square_reading(self):
        net = self.network(h=4, k1=3, k2=2)
        rng = np.random.default_rng(6)
        for width, height, count in [(15, 15, 0), (15, 15, 20), (7, 11, 9), (20, 20, 33)]:
            stones = make_fixture.random_stones(rng, width, height, count)
            board = make_fixture.mover_frame(stones, width, height)
            ids = windows.literal_ids(board, width, height)
            p = np.zeros(8, dtype=np.int64)
            for y in range(height):
                for x in range(width):
                    if board[y][x] != E:
                        continue
                    u = np.zeros(8, dtype=np.int64)
                    for d in range(4):
                        plain, swapped = ids[(x, y, d)]
                        u += np.concatenate([net.a[plain], net.a[swapped]]).astype(np.int64)
                    p += np.clip(u, 0, 512)
            np.testing.assert_array_equal(net.pooled(board[None])[0], p)
            x = p / (512 * width * height)
            h1 = np.clip(net.head["w1"].astype(np.float64) @ x + net.head["b1"], 0, 1)
            h2 = np.clip(net.head["w2"].astype(np.float64) @ h1 + net.head["b2"], 0, 1)
            z = float(net.head["w3"].astype(np.float64) @ h2 + net.head["b3"][0])
            self.assertAlmostEqual(float(net.values(board[None], [width], [height])[0]), z * net.s, places=6)

    def test_export_of_a_trained_model_agrees_with_the_float_model(self):
        torch.manual_seed(7)
        model = winnet.WindowNet(winnet.TableStage(4), 4, 3, 2)
        with torch.no_grad():
            table = model.stage.table().double().numpy()
            head = {k: v.detach().double().numpy() for k, v in model.head_arrays().items()}
        net = weights.Network(weights.quantise_table(table), head, 512, 1000.0, 1)
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "n.wnet")
            weights.write(path, net)
            net = weights.read(path)
        rng = np.random.default_rng(8)
        boards = batch_of([make_fixture.mover_frame(make_fixture.random_stones(rng, 15, 15, n), 15, 15)
                           for n in (0, 5, 30)])
        floated = model(*winnet.Inputs()(boards, [15] * 3, [15] * 3)).detach().double().numpy() * 1000
        np.testing.assert_allclose(net.values(boards, [15] * 3, [15] * 3), floated, atol=2.0)


    def test_export_of_a_policy_model_keeps_its_scores(self):
        torch.manual_seed(12)
        model = winnet.WindowNet(winnet.TableStage(4), 4, 3, 2, "linear")
        with torch.no_grad():
            model.wp.normal_()
            model.bp.fill_(-0.5)
            table = model.stage.table().double().numpy()
            head = {k: v.detach().double().numpy() for k, v in model.head_arrays().items()}
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "p.wnet")
            weights.write(path, weights.Network(weights.quantise_table(table), head, 512, 1000.0, 1))
            net = weights.read(path)
        self.assertTrue(net.has_policy)
        rng = np.random.default_rng(13)
        boards = batch_of([make_fixture.mover_frame(make_fixture.random_stones(rng, 15, 15, n), 15, 15)
                           for n in (0, 7, 40)])
        x = winnet.Inputs()(boards, [15] * 3, [15] * 3)
        _, floated = model(*x)
        empty = x[2].numpy() > 0
        exported = net.policy_scores(boards)
        np.testing.assert_array_equal(np.isfinite(exported), empty)
        # The table's rounding at Q = 512 moves a clamped channel by at most 4 / 1024.
        bound = 4 / 1024 * float(np.abs(head["wp"]).sum()) + 1e-5
        self.assertLess(float(np.abs(exported[empty] - floated.detach().double().numpy()[empty]).max()), bound)

if __name__ == "__main__":
    unittest.main()


class PolicyOnFixedNetwork(unittest.TestCase):
    def test_training_from_a_weight_file_changes_only_the_policy(self):
        games_path = os.path.join(REPO, "tests", "data", "selfplay-exact-15x15.games")
        rng = np.random.default_rng(14)
        h, k1, k2 = 4, 3, 2
        head = {name: rng.normal(0, 0.5, shape) for name, shape in weights.head_shapes(h, k1, k2)}
        base = weights.Network(rng.integers(-300, 400, (windows.SHAPE_COUNT, h)), head, 512, 900.0, 1)
        with tempfile.TemporaryDirectory() as folder:
            base_path, out = os.path.join(folder, "base.wnet"), os.path.join(folder, "policy.wnet")
            weights.write(base_path, base)
            with contextlib.redirect_stdout(io.StringIO()):
                train.main(["--data", games_path, "--from", base_path, "--policy", "linear", "--epochs", "1",
                            "--threads", "1", "--batch", "64", "--lr", "0.05", "--out", out])
            trained = weights.read(out)
        self.assertTrue(trained.has_policy)
        np.testing.assert_array_equal(trained.a, base.a)
        self.assertEqual((trained.q, trained.s, trained.rules), (base.q, base.s, base.rules))
        for name in base.head:
            np.testing.assert_array_equal(trained.head[name], base.head[name], name)
        self.assertGreater(float(np.abs(trained.head["wp"]).sum()), 0)
        # The file is the base's with the policy's floats before the checksum.
        plain = base.to_bytes()
        again = trained.to_bytes()
        self.assertEqual(again[:36], plain[:36])
        self.assertEqual(again[40:len(plain) - 4], plain[40:-4])


class PickerComparison(unittest.TestCase):
    def test_ranks_among_the_quiet_stage(self):
        columns = 15
        sq = lambda x, y: x * 32 + y
        scores = np.zeros((3, 15 * columns))
        for (x, y), v in {(1, 1): 0.5, (2, 2): 2.0, (3, 3): 1.0}.items():
            scores[:, y * columns + x] = v
        stage = np.array([sq(1, 1), sq(2, 2), sq(3, 3)], dtype=np.uint16)
        records = [(0, 0, np.zeros(0, np.uint16), stage),
                   (0, 0, np.zeros(0, np.uint16), stage[:2]),  # the move is not in a short stage
                   (1, 0, np.zeros(0, np.uint16), np.zeros(0, np.uint16))]  # a defence: no quiet stage
        ranks = measure.quiet_stage_ranks(scores, records, np.array([sq(3, 3), sq(3, 3), sq(2, 2)]), columns)
        self.assertEqual(ranks[0], 1)
        self.assertGreaterEqual(min(ranks[1], ranks[2]), 3)  # a miss at top-1 and top-3 alike


class PolicyGraft(unittest.TestCase):
    def test_a_policy_head_moves_only_onto_the_same_table(self):
        donor = WeightFile.network(None, flags=weights.FLAG_POLICY)
        scaled = weights.Network(donor.a, {k: v for k, v in donor.head.items() if k not in ("wp", "bp")}, donor.q,
                                 donor.s * 3, donor.rules)
        grafted = weights.with_policy_of(donor, scaled)
        self.assertEqual((grafted.s, grafted.flags), (scaled.s, weights.FLAG_POLICY))
        for name in donor.head:
            np.testing.assert_array_equal(grafted.head[name], donor.head[name], name)
        other = WeightFile.network(None, seed=6)
        with self.assertRaises(ValueError):
            weights.with_policy_of(donor, other)
        with self.assertRaises(ValueError):
            weights.with_policy_of(scaled, donor)  # no policy to give


class OrderFiles(unittest.TestCase):
    def test_records_and_quiet_stage_masks(self):
        sq = lambda x, y: x * 32 + y
        records = [(7, 3, 4, 0, 1, [sq(1, 2)], [sq(0, 0), sq(4, 1)]),
                   (7, 3, 5, 1, 0xFF, [sq(2, 2), sq(3, 3)], []),
                   (9, 0, 2, 0, 0, [], [sq(14, 14), sq(0, 14), sq(7, 0)])]
        body = b"".join(orders.RECORD.pack(seed, index, ply, flags, cls, len(before), len(quiet)) +
                        struct.pack(f"<{len(before) + len(quiet)}H", *before, *quiet)
                        for seed, index, ply, flags, cls, before, quiet in records)
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "o.order")
            with open(path, "wb") as f:
                f.write(orders.HEADER.pack(orders.MAGIC, 1, 0, len(records)) + body)
            o = orders.OrderFile(path)
            with open(path, "ab") as f:
                f.write(b"\0")
            with self.assertRaises(ValueError):
                orders.OrderFile(path)
        self.assertEqual(len(o), 3)
        np.testing.assert_array_equal(o.ply, [4, 5, 2])
        np.testing.assert_array_equal(o.best_class, [1, 0xFF, 0])
        np.testing.assert_array_equal(o.before_squares(1), [sq(2, 2), sq(3, 3)])
        np.testing.assert_array_equal(o.quiet_squares(2), [sq(14, 14), sq(0, 14), sq(7, 0)])
        mask = o.quiet_masks([2, 1, 0], 15, 225)
        self.assertEqual([sorted(np.flatnonzero(m)) for m in mask],
                         [sorted([14 * 15 + 14, 14 * 15 + 0, 0 * 15 + 7]), [], sorted([0, 1 * 15 + 4])])
