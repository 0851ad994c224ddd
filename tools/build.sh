#!/usr/bin/env bash
# Installs what is missing and builds everything in build/ (plug-in formats and tools), or
# only the targets given: tools/build.sh [--tests] [--target NAME...]
# --tests installs the test tools too and builds the tests and benchmarks with the rest (the
# test command). Without it a new build leaves them out, since their libraries come with the
# test tools, and a build that has them keeps them.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${1:-}" = "--tests" ]; then
    shift
    bash tools/install-deps.sh --test
    tests=(-DOKAVEL_TESTS=ON)
elif grep -qx 'OKAVEL_TESTS:BOOL=ON' build/CMakeCache.txt 2>/dev/null; then
    bash tools/install-deps.sh
    tests=()
else
    bash tools/install-deps.sh
    tests=(-DOKAVEL_TESTS=OFF)
fi
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release "${tests[@]}"
cmake --build build -j"$(nproc)" "$@"
