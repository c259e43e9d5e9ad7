#!/usr/bin/env bash
# Installs the Debian or Ubuntu packages a build needs when they are missing.
# Usage: tools/install-missing.sh WHAT...   where WHAT is
#   engine      the compiler and CMake, enough to build pbrain-morrow
#   tests       the engine's needs and GoogleTest
#   benchmarks  Google Benchmark
#   fuzz        clang with its libFuzzer runtime
#   format      clang-format and git clang-format (tools/check-format.sh)
#   windows     the mingw-w64 cross compiler and Wine (with GoogleTest's
#               sources, which the Windows tests are built from)
#   selfplay    GNU parallel, which selfplay/generate.sh runs its shards with
#   trainer     Debian's PyTorch and NumPy for /usr/bin/python3 (trainer/),
#               with the OpenMP build of OpenBLAS
set -euo pipefail

missing=()
need() {  # need PACKAGE TEST...: the package is missing when the test fails
    local package=$1
    shift
    "$@" >/dev/null 2>&1 || missing+=("$package")
}
engine() {
    need cmake command -v cmake
    need make command -v make
    need g++ command -v g++
}
installed() {  # installed PACKAGE: dpkg has it installed
    dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"
}
fuzzer_runtime() {
    ls "$(clang++ -print-runtime-dir)"/libclang_rt.fuzzer*.a
}
for what in "$@"; do
    case $what in
        engine) engine ;;
        tests) engine; need libgtest-dev test -f /usr/include/gtest/gtest.h ;;
        benchmarks) need libbenchmark-dev test -f /usr/include/benchmark/benchmark.h ;;
        fuzz)
            need clang command -v clang++
            need libclang-rt-dev fuzzer_runtime
            ;;
        format) need clang-format command -v git-clang-format ;;
        windows)
            engine
            need g++-mingw-w64-x86-64-posix command -v x86_64-w64-mingw32-g++-posix
            need wine command -v wine
            need wine64 test -e /usr/lib/wine/wine64
            need libgtest-dev test -f /usr/src/googletest/CMakeLists.txt
            ;;
        selfplay) need parallel command -v parallel ;;
        trainer)
            for package in python3-torch python3-numpy libopenblas0-openmp; do
                need "$package" installed "$package"
            done
            ;;
        *) echo "install-missing: unknown part '$what'" >&2; exit 2 ;;
    esac
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "installing: ${missing[*]}"
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q
"${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
