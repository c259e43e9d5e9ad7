#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a fixed time,
# starting from its seed corpus. Any finding (a crash, a sanitizer report,
# a timeout, running out of memory) fails the script; the input that caused
# it is left in the fuzz-findings folder of the build.
#
#   fuzz/run_fuzzers.sh [seconds per target] [target...]
#
# Targets: command_path, database_loader, parser (default: all, 60 s each).
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(command_path database_loader parser)
build=${MORROW_FUZZ_BUILD:-build-fuzz}
root=$(pwd)
jobs=$(nproc 2>/dev/null || echo 2)

launcher=()
command -v ccache >/dev/null 2>&1 && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DMORROW_FUZZ=ON \
  -DMORROW_WERROR=ON -DMORROW_BUILD_TESTS=OFF -DMORROW_BUILD_BENCHMARKS=OFF "${launcher[@]}" >/dev/null
cmake --build "$build" -j "$jobs" --target "${targets[@]/#/fuzz_}"

# Absolute paths: the command-path target works in a folder of its own.
findings="$root/$build/fuzz-findings"
mkdir -p "$findings"
for target in "${targets[@]}"; do
  # New inputs go to a scratch corpus; the seeds in the tree stay as they are.
  work="$root/$build/fuzz-corpus/$target"
  mkdir -p "$work"
  echo "== fuzz_$target for ${seconds}s"
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ASAN_OPTIONS=detect_leaks=1 \
    "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$findings/$target-" "$work" "$root/fuzz/corpus/$target"
done
