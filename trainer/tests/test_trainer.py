import contextlib
import io
import os
import struct
import tempfile
import unittest

import numpy as np

import synthetic  # puts trainer/ on the path
import dataset
import integer_net
import samples

F = samples.FEATURES


def code_pair(mine, theirs):
    return mine * samples.CODE_COUNT + theirs


def class_pair(mine, theirs):
    return samples.CODE_PAIRS + mine * samples.CLASS_COUNT + theirs


def random_ints(rng, h=32, l1=16, l2=16):
    return {
        "w1": rng.integers(-300, 300, (F, h)), "b1": rng.integers(-100, 100, h),
        "w2": rng.integers(-127, 128, (l1, 2 * h)), "b2": rng.integers(-50000, 50000, l1),
        "w3": rng.integers(-127, 128, (l2, l1)), "b3": rng.integers(-50000, 50000, l2),
        "w4": rng.integers(-2000, 2000, l2), "b4": np.array(rng.integers(-90000, 90000)),
    }


class WeightFile(unittest.TestCase):
    def setUp(self):
        self.ints = random_ints(np.random.default_rng(1))
        self.data = integer_net.weight_file_bytes(self.ints, 412, 1)

    def test_round_trip_keeps_every_weight_and_byte(self):
        ints, v, rules, checksum = integer_net.parse_weights(self.data)
        self.assertEqual((v, rules), (412, 1))
        for name in self.ints:
            np.testing.assert_array_equal(ints[name], self.ints[name], name)
        self.assertEqual(integer_net.weight_file_bytes(ints, v, rules), self.data)
        self.assertEqual(len(self.data), 48 + F * 32 * 2 + 32 * 2 + 16 * 64 + 16 * 4 + 16 * 16 + 16 * 4 + 16 * 2 + 4)
        self.assertEqual(checksum, integer_net.fnv1a(self.data[48:]))

    def test_layout_matches_the_header_and_payload_order(self):
        magic, version, f, h, l1, l2, v, rules, size, _, reserved = struct.unpack_from("<8sIIIIIiIIII", self.data)
        self.assertEqual((magic, version, f, h, l1, l2, v, rules, size, reserved),
                         (b"MORROWNN", 1, F, 32, 16, 16, 412, 1, len(self.data) - 48, 0))
        # W1 feature-major: the H weights of feature 0 come first.
        first = np.frombuffer(self.data, "<i2", 32, 48)
        np.testing.assert_array_equal(first, self.ints["w1"][0])
        self.assertEqual(struct.unpack_from("<i", self.data, len(self.data) - 4)[0], int(self.ints["b4"]))

    def test_files_the_engine_refuses_are_refused(self):
        def flip(at):
            d = bytearray(self.data)
            d[at] ^= 1
            return bytes(d)
        broken = {
            "magic": flip(0), "version": flip(8), "features": flip(12), "hidden": flip(16),
            "checksum": flip(40), "payload byte": flip(100), "truncated": self.data[:-1], "longer": self.data + b"\0",
        }
        for what, data in broken.items():
            with self.subTest(what), self.assertRaises(ValueError):
                integer_net.parse_weights(data)

    def test_fnv1a_known_values(self):
        self.assertEqual(integer_net.fnv1a(b""), 0x811C9DC5)
        self.assertEqual(integer_net.fnv1a(b"a"), 0xE40C292C)
        self.assertEqual(integer_net.fnv1a(b"foobar"), 0xBF9CF968)

    def test_quantise_rounds_and_clips_to_the_integer_types(self):
        floats = {"w1": np.full((F, 2), 0.5), "b1": np.array([-1.0, 300.0]), "w2": np.array([[3.0, -0.25, 0.1, -5]] * 2),
                  "b2": np.array([0.5, -0.5]), "w3": np.array([[1.0, -1.0]]), "b3": np.array([0.0]),
                  "w4": np.array([-2.5]), "b4": np.array(0.25)}
        ints = integer_net.quantise(floats)
        self.assertEqual(ints["w1"][0, 0], 64)  # 63.5 to even
        np.testing.assert_array_equal(ints["b1"], [-127, 32767])
        np.testing.assert_array_equal(ints["w2"][0], [127, -16, 6, -127])
        np.testing.assert_array_equal(ints["b2"], [4064, -4064])
        self.assertEqual(int(ints["w4"][0]), -160)
        self.assertEqual(int(ints["b4"]), 2032)


class IntegerNet(unittest.TestCase):
    """A tiny network (H 2, L1 2, L2 1) worked through by hand."""

    def setUp(self):
        w1 = np.zeros((F, 2), dtype=np.int64)
        w1[code_pair(8, 1)] = [10, -3]   # mine an open three
        w1[code_pair(1, 8)] = [-4, 5]    # the other's open three
        w1[class_pair(4, 0)] = [50, 0]   # mine a four
        w1[class_pair(0, 4)] = [0, 7]
        self.ints = {"w1": w1, "b1": np.array([2, 1]), "w2": np.array([[2, 5, 5, -3], [127, 0, 0, 127]]),
                     "b2": np.array([400, 0]), "w3": np.array([[-100, 3]]), "b3": np.array([600]),
                     "w4": np.array([-300]), "b4": np.array(1000)}
        self.counts = np.zeros((2, F), dtype=np.int16)
        self.counts[:, code_pair(8, 1)] = 3
        self.counts[:, code_pair(1, 8)] = 1
        self.counts[:, class_pair(4, 0)] = [2, 700]

    def test_hand_computed_values(self):
        mine, other = integer_net.accumulators(self.ints, self.counts)
        # Row 0: mine 2 + 3*10 - 4 + 2*50 = 128, 1 - 9 + 5 = -3; other 2 - 12 + 10 = 0, 1 + 15 - 3 + 2*7 = 27.
        np.testing.assert_array_equal(mine, [[128, -3], [35028, -3]])
        np.testing.assert_array_equal(other, [[0, 27], [0, 4913]])
        # Row 0: x = 127 0 0 27; h1 = (400 + 254 - 81) >> 6 = 8, 19558 >> 6 clamped to 127;
        # h2 = (600 - 800 + 381) >> 6 = 2; out = 1000 - 600 = 400, 400 * 100 / 8128 = 4.92 -> 4.
        # Row 1: 35028 wraps in int16 to -30508, x = 0 0 0 127; h1 = (400 - 381) >> 6 = 0, 127;
        # h2 = 981 >> 6 = 15; out = 1000 - 4500 = -3500, -350000 / 8128 = -43.06 -> -43 (toward zero).
        np.testing.assert_array_equal(integer_net.integer_outputs(self.ints, self.counts), [400, -3500])
        np.testing.assert_array_equal(integer_net.integer_values(self.ints, 100, self.counts), [4, -43])

    def test_negative_sums_shift_down_and_clip_to_zero(self):
        ints = dict(self.ints, b2=np.array([-281 - 64, 0]), b3=np.array([-65]), w3=np.array([[0, 1]]))
        # h1 row 0 of row 0: -345 + 254 - 81 = -172 -> 0; h2 = (-65 + 127) >> 6 = 0: out = B4.
        np.testing.assert_array_equal(integer_net.integer_outputs(ints, self.counts[:1]), [1000])

    def test_float_net_of_the_dequantised_weights_is_close(self):
        rng = np.random.default_rng(2)
        ints = random_ints(rng)
        counts = synthetic.random_records(200, seed=3)["counts"]
        floated = integer_net.float_logits(integer_net.dequantise(ints), counts) * integer_net.OUT_SCALE
        out = integer_net.integer_outputs(ints, counts)
        # Only the activations' rounding (down, at most 1/127 a unit) separates them.
        self.assertLess(np.mean(np.abs(floated - out)), 0.02 * np.mean(np.abs(out)) + 500)


class Perspective(unittest.TestCase):
    def test_mirror_exchanges_the_halves_of_each_pair(self):
        perm = samples.mirror_permutation()
        cases = [(code_pair(2, 9), code_pair(9, 2)), (code_pair(13, 0), code_pair(0, 13)),
                 (code_pair(5, 5), code_pair(5, 5)), (class_pair(3, 7), class_pair(7, 3)),
                 (class_pair(10, 0), class_pair(0, 10)), (class_pair(0, 0), class_pair(0, 0))]
        for f, mirrored in cases:
            self.assertEqual(perm[f], mirrored)
        np.testing.assert_array_equal(perm[perm], np.arange(F))

    def test_other_side_sees_the_accumulators_exchanged(self):
        ints = random_ints(np.random.default_rng(4))
        counts = synthetic.random_records(50, seed=5)["counts"]
        mine, other = integer_net.accumulators(ints, counts)
        mine2, other2 = integer_net.accumulators(ints, counts[:, samples.mirror_permutation()])
        np.testing.assert_array_equal(mine, other2)
        np.testing.assert_array_equal(other, mine2)

    def test_torch_net_matches_the_numpy_float_net(self):
        import torch
        import train
        torch.manual_seed(0)
        net = train.Net(0.02)
        counts = synthetic.random_records(64, seed=6)["counts"].astype(np.int16)
        z, _ = net(torch.from_numpy(counts).float())
        np.testing.assert_allclose(z.detach().double().numpy(), integer_net.float_logits(net.floats(), counts),
                                   rtol=1e-4, atol=1e-4)


class Data(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.paths = []
        for i in range(2):
            path = os.path.join(self.dir.name, f"{i}.samples")
            games = np.random.default_rng(i).integers(0, 200, 3000)
            synthetic.write_samples(path, synthetic.random_records(3000, seed=10 + i, games=games))
            self.paths.append(path)

    def tearDown(self):
        self.dir.cleanup()

    def test_split_by_game(self):
        training, held = dataset.split(dataset.load(self.paths))
        self.assertEqual(len(training) + len(held), 6000)
        self.assertTrue(np.all(held.game % 10 == 0))
        self.assertTrue(np.all(training.game % 10 != 0))
        self.assertFalse(set(training.game) & set(held.game))
        self.assertGreater(len(held), 300)

    def test_filters_across_files_and_slices(self):
        records = np.concatenate([samples.open_samples(p) for p in self.paths])
        cases = [
            (dict(), np.ones(len(records), bool)),
            (dict(rules={0}), records["rule"] == 0),
            (dict(rules={1, 2}, sizes={(20, 20)}), (records["rule"] > 0) & (records["width"] == 20)),
            (dict(quiet_only=True), (records["flags"] & samples.FLAG_QUIET) != 0),
            (dict(drop_proven=True), (records["flags"] & samples.FLAG_PROVEN) == 0),
            (dict(min_ply=60), records["ply"] >= 60),
        ]
        for filters, expected in cases:
            with self.subTest(filters):
                got = dataset.load(self.paths, chunk=1000, **filters)
                np.testing.assert_array_equal(got.counts, records["counts"][expected])
                np.testing.assert_array_equal(got.score, records["score"][expected])
                np.testing.assert_array_equal(got.result * 2, records["result"][expected])

    def test_a_file_that_is_not_samples_is_refused(self):
        with open(self.paths[0], "r+b") as f:
            f.seek(16)
            f.write(struct.pack("<I", 651))
        with self.assertRaises(ValueError):
            samples.open_samples(self.paths[0])

    def test_fitted_scale_is_the_one_the_results_follow(self):
        score = np.random.default_rng(7).normal(0, 600, 5000)
        self.assertAlmostEqual(dataset.fit_scale(score, dataset.sigmoid(score / 250)), 250, delta=0.5)


class Pipeline(unittest.TestCase):
    """Training, export, --check and the fixture on a small made-up data set."""

    @classmethod
    def setUpClass(cls):
        import train
        cls.train = train
        cls.dir = tempfile.TemporaryDirectory()
        d = cls.dir.name
        rng = np.random.default_rng(8)
        records = synthetic.random_records(3000, seed=9, games=rng.integers(0, 300, 3000))
        records["rule"][:2000] = 0
        records["ply"] = rng.integers(3, 40, len(records))  # enough stones that no two lines are alike
        records["flags"] = (records["flags"] & ~samples.FLAG_BLACK) | (records["ply"] % 2 == 0)
        cls.samples = os.path.join(d, "a.samples")
        synthetic.write_samples(cls.samples, records)
        cls.positions = os.path.join(d, "a.txt")
        with open(cls.positions, "w") as f:
            for r in records:
                width, height = int(r["width"]), int(r["height"])
                squares = rng.choice(width * height, r["ply"], replace=False)
                stones = " ".join(f"{s % width},{s // width}" for s in squares)
                f.write(f"{width} {height} {r['rule']} {stones}\n")
        cls.records = records
        cls.runs = [cls.run_train(os.path.join(d, f"{i}.mnet")) for i in range(2)]

    @classmethod
    def tearDownClass(cls):
        cls.dir.cleanup()

    @classmethod
    def run_train(cls, out):
        with contextlib.redirect_stdout(io.StringIO()) as text:
            cls.train.main(["--data", cls.samples, "--out", out, "--epochs", "2", "--batch", "256", "--threads", "1"])
        with open(out, "rb") as f:
            return out, f.read(), text.getvalue()

    def test_same_seed_same_weights(self):
        self.assertEqual(self.runs[0][1], self.runs[1][1])
        self.assertIn("held-out", self.runs[0][2])

    def test_check_passes_and_catches_a_corrupt_file(self):
        out = self.runs[0][0]
        with contextlib.redirect_stdout(io.StringIO()) as text:
            self.train.main(["--check", out, "--data", self.samples])
        self.assertIn("byte for byte", text.getvalue())
        with open(out, "r+b") as f:
            f.seek(60)
            f.write(b"\x7f")
        with self.assertRaises(ValueError):
            self.train.main(["--check", out, "--data", self.samples])

    def test_export_refuses_accumulator_sums_beyond_16000(self):
        import argparse
        training, held = dataset.split(dataset.load([self.samples]))
        floats = integer_net.dequantise(random_ints(np.random.default_rng(3)))
        top = int(max(training.counts.sum(1).max(), held.counts.sum(1).max()))
        out = os.path.join(self.dir.name, "big.mnet")
        args = argparse.Namespace(out=out, rules={0})
        for w1, refused in ((15000 / integer_net.QA / top, False), (17000 / integer_net.QA / top, True)):
            with self.subTest(w1=w1):
                floats.update(w1=np.full_like(floats["w1"], w1), b1=np.zeros_like(floats["b1"]))
                with contextlib.redirect_stdout(io.StringIO()):
                    if refused:
                        with self.assertRaises(SystemExit):
                            self.train.export(args, floats, 300.0, 300, training, held, held.result)
                    else:
                        self.train.export(args, floats, 300.0, 300, training, held, held.result)
                self.assertEqual(os.path.exists(out), not refused)
                if os.path.exists(out):
                    os.remove(out)

    def test_fixture_cases_hold_the_integer_values_of_their_records(self):
        import make_fixture
        out = os.path.join(self.dir.name, "cases.txt")
        weights = self.runs[1][0]
        with contextlib.redirect_stdout(io.StringIO()):
            make_fixture.main(["--weights", weights, "--samples", self.samples, "--positions", self.positions,
                               "--out", out])
        ints, v, _, checksum = integer_net.read_weights(weights)
        with open(out) as f:
            lines = f.read().splitlines()
        with open(self.positions) as f:
            index = {line.rstrip("\n"): i for i, line in enumerate(f)}
        self.assertEqual(lines[0], f"# weights checksum {checksum:08x}")
        self.assertEqual(len(lines), 1 + 2 * 12)
        values = []
        for case, expect in zip(lines[1::2], lines[2::2]):
            record = self.records[index[case[len("case "):]]]
            self.assertEqual(record["rule"], 0)
            value, floated = expect.split()[1:]
            self.assertEqual(int(value), integer_net.integer_values(ints, v, record["counts"][None])[0])
            self.assertLess(abs(float(floated) - int(value)), 0.2 * v)
            values.append(int(value))
        self.assertGreater(len(set(values)), 6)

    def test_fixture_refuses_a_positions_file_out_of_step(self):
        import make_fixture
        shifted = os.path.join(self.dir.name, "shifted.txt")
        with open(self.positions) as f, open(shifted, "w") as g:
            g.write("15 15 0\n" + f.read())
        with self.assertRaises(SystemExit), contextlib.redirect_stdout(io.StringIO()):
            make_fixture.main(["--weights", self.runs[1][0], "--samples", self.samples, "--positions", shifted,
                               "--out", os.path.join(self.dir.name, "x.txt")])


if __name__ == "__main__":
    unittest.main()
