#!/usr/bin/env bash
# Installs what is missing and builds everything (plug-in formats, tools, tests, benchmarks),
# or only the targets given: tools/build.sh --target NAME...
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j"$(nproc)" "$@"
