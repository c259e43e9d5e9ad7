#!/usr/bin/env bash
# Fails when a line of C++ changed since a base commit is not formatted as
# .clang-format asks. Only the lines a change touches are checked, so that
# code nobody changed need not be reformatted.
#   tools/check-format.sh [BASE]
# BASE defaults to $MORROW_FORMAT_BASE, else to where HEAD left main (on
# main itself, the commit before HEAD). `git clang-format BASE` formats the
# lines it reports.
set -euo pipefail
cd "$(dirname "$0")/.."

base=${1:-${MORROW_FORMAT_BASE:-}}
if [ -z "$base" ]; then
    base=$(git merge-base HEAD main 2>/dev/null || git rev-parse HEAD)
    [ "$base" = "$(git rev-parse HEAD)" ] && base=$(git rev-parse HEAD~1)
fi
short=$(git rev-parse --short "$base")

report=$(git clang-format --diff --extensions cpp,h "$base" HEAD)
case $report in
    "" | "no modified files to format" | "clang-format did not modify any files")
        echo "format: every C++ line changed since $short follows .clang-format" ;;
    *)
        printf '%s\n' "$report"
        echo "format: the lines above, changed since $short, are not formatted as .clang-format asks"
        exit 1 ;;
esac
