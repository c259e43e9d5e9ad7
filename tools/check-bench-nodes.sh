#!/usr/bin/env bash
# Runs the full benchmark on an engine (default build/pbrain-morrow, a
# release build) and fails when its node count differs from the README's
# "bench nodes:" line: a change meant to keep the search's behaviour keeps
# the count, and a change meant to alter the search updates the line in the
# same commit.
set -euo pipefail
cd "$(dirname "$0")/.."

engine=${1:-build/pbrain-morrow}
expected=$(sed -n 's/^bench nodes: \([0-9][0-9]*\)$/\1/p' README.md)
if [ -z "$expected" ]; then
    echo "bench: README.md has no 'bench nodes:' line"
    exit 1
fi
# The summary is the last line on standard error.
summary=$("$engine" BENCH 2>&1 >/dev/null | tail -n 1)
nodes=$(sed -n 's/.* Nodes \([0-9][0-9]*\) nps .*/\1/p' <<<"$summary")
if [ "$nodes" != "$expected" ]; then
    echo "bench: $summary"
    echo "bench: ${nodes:-no} nodes, but the README says $expected"
    exit 1
fi
echo "bench: $nodes nodes, as the README says ($summary)"
