#!/usr/bin/env python3
"""Packs the games a live self-play file gained into the next committed piece.

A shard's games file only grows (morrow-selfplay appends whole records), so
data/ keeps it as pieces: NAME.games.xz holds the file from its start, and
NAME.2.games.xz, NAME.3.games.xz, ... each hold the records that followed,
with no header of their own. Concatenated in order they are the file again:

    xz -dc data/exact15-0.games.xz data/exact15-0.[0-9]*.games.xz > exact15-0.games

(the shell sorts the numbered pieces correctly up to 9; past that, list them).

    selfplay/pack_games.py LIVE.games data/NAME

writes the next piece of data/NAME from LIVE.games: the bytes after the
pieces already there, up to the end of the file's last whole record, so that
a file still being written is cut between two games. Nothing is written when
the file has no new whole record. The pieces already there must be a prefix
of the live file (checked).

    selfplay/pack_games.py --manifest data

rewrites data/MANIFEST.txt: every piece with the sha256 of its bytes
uncompressed, its games and its searched positions.
"""

import glob
import hashlib
import lzma
import os
import struct
import sys

HEADER_BYTES = 16
MAGIC = b"MRWGAMES"


def pieces_of(stem):
    """The committed pieces of stem, in order."""
    first = stem + ".games.xz"
    if not os.path.exists(first):
        return []
    pieces = [first]
    k = 2
    while os.path.exists(f"{stem}.{k}.games.xz"):
        pieces.append(f"{stem}.{k}.games.xz")
        k += 1
    return pieces


def whole_records_end(data, start):
    """The end of the last whole record at or after start (a record boundary)."""
    at = start
    while at + 4 <= len(data):
        (length,) = struct.unpack_from("<I", data, at)
        if at + 4 + length > len(data):
            break
        at += 4 + length
    return at


def count_games(data, start):
    """Games and searched positions (moves after the opening) of the records from start."""
    games = positions = 0
    at = start
    while at + 4 <= len(data):
        (length,) = struct.unpack_from("<I", data, at)
        if at + 4 + length > len(data):
            break
        # After the length: u64 seed, u32 index, four u8, u32 nodes, u16 opening stones, u16 moves.
        (moves,) = struct.unpack_from("<H", data, at + 4 + 8 + 4 + 4 + 4 + 2)
        games += 1
        positions += moves
        at += 4 + length
    return games, positions


def write_manifest(folder):
    lines = ["# piece, sha256 of its bytes uncompressed, games, searched positions (see README.md)"]
    total_games = total_positions = 0
    for path in sorted(glob.glob(os.path.join(folder, "*.games.xz"))):
        data = lzma.decompress(open(path, "rb").read())
        games, positions = count_games(data, HEADER_BYTES if data[:8] == MAGIC else 0)
        total_games += games
        total_positions += positions
        lines.append(f"{os.path.basename(path)} {hashlib.sha256(data).hexdigest()} games {games} positions {positions}")
    lines.append(f"# in all: {total_games} games, {total_positions} positions")
    with open(os.path.join(folder, "MANIFEST.txt"), "w") as f:
        f.write("\n".join(lines) + "\n")
    print(lines[-1])
    return 0


def main(argv):
    if len(argv) == 3 and argv[1] == "--manifest":
        return write_manifest(argv[2])
    if len(argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    live_path, stem = argv[1], argv[2]
    with open(live_path, "rb") as f:
        live = f.read()
    if live[:8] != MAGIC:
        print(f"pack_games: {live_path} is not a games file", file=sys.stderr)
        return 1
    pieces = pieces_of(stem)
    committed = b"".join(lzma.decompress(open(p, "rb").read()) for p in pieces)
    if live[: len(committed)] != committed:
        print(f"pack_games: the pieces of {stem} are not the start of {live_path}", file=sys.stderr)
        return 1
    start = len(committed) if pieces else 0
    end = whole_records_end(live, max(start, HEADER_BYTES))
    if end <= max(start, HEADER_BYTES):
        print(f"pack_games: {live_path} has no new whole game after {stem}'s pieces")
        return 0
    out = f"{stem}.games.xz" if not pieces else f"{stem}.{len(pieces) + 1}.games.xz"
    with open(out, "wb") as f:
        f.write(lzma.compress(live[start:end], preset=9 | lzma.PRESET_EXTREME))
    print(f"pack_games: {out}: bytes {start}..{end} of {live_path}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
