#!/usr/bin/env bash
# Fails when code outside tests/ reaches into tests/: a source file that
# includes a header of tests/ (written "tests/..." or found through the
# tests' include folder, as "support/..." is), or a CMake file outside
# tests/ that gives a target tests/ as an include folder. The tools (match,
# soak, tuner, benchmarks) share harness/ with the tests instead.
#
#   tools/check-tool-includes.sh        (from anywhere; checks the whole tree)
set -euo pipefail
cd "$(dirname "$0")/.."

status=0
while IFS= read -r -d '' file; do
  while IFS= read -r line; do
    header=${line#*\"}
    header=${header%%\"*}
    # A header that only tests/ holds (not the engine's, the tools' or one
    # beside the including file), or a path beside the file that leads there.
    beside=$(realpath -m "$(dirname "$file")/$header")
    if [[ $header == tests/* || $beside == "$PWD/tests/"* ]] ||
       { [ -f "tests/$header" ] && [ ! -f "src/$header" ] && [ ! -f "$header" ] && [ ! -f "$(dirname "$file")/$header" ]; }; then
      echo "$file: includes \"$header\", a header of tests/"
      status=1
    fi
  done < <(grep -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file" || true)
done < <(find . \( -path ./tests -o -path './build*' -o -path ./.git \) -prune -o \
  -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' -o -name '*.cc' \) -print0)

while IFS= read -r -d '' file; do
  if grep -nE '(SOURCE_DIR\}|\.\.)/tests([/ )"]|$)' "$file"; then
    echo "$file: names tests/ as a folder to include from"
    status=1
  fi
done < <(find . \( -path ./tests -o -path './build*' -o -path ./.git \) -prune -o \
  -type f \( -name CMakeLists.txt -o -name '*.cmake' \) -print0)

if [ "$status" -ne 0 ]; then
  echo "check-tool-includes: code outside tests/ uses tests/; move what it needs to harness/"
fi
exit "$status"
