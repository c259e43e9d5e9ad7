#!/usr/bin/env bash
# Builds the engine and the soak referee (release build) and plays a soak:
#
#   soak/run_soak.sh [games] [referee options...]
#
# 300 games by default; see soak/referee.cpp for the options (--seed,
# --tolerance-ms, --rules, --engine). Fails on the
# first illegal or late move, wrong answer, crash or hang.
set -euo pipefail
cd "$(dirname "$0")/.."

games=${1:-300}
shift || true
build=${MORROW_SOAK_BUILD:-build}
launcher=()
command -v ccache >/dev/null 2>&1 && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DMORROW_WERROR=ON "${launcher[@]}" >/dev/null
cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)" --target morrow-referee
"$build/soak/morrow-referee" --games "$games" "$@"
