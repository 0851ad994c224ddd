#!/usr/bin/env bash
# The test command: installs what is missing, builds, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
bash tools/check-format.sh
bash tools/build.sh
(cd build && ctest --output-on-failure --timeout 600)
# The same unit tests under AddressSanitizer + UndefinedBehaviorSanitizer and under
# ThreadSanitizer, and the fuzzers for a bounded time.
bash tools/sanitize.sh
# The Windows build and its checks under Wine, where the cross toolchain is installed
# (tools/install-deps.sh --windows).
if command -v x86_64-w64-mingw32-g++-posix >/dev/null && command -v wine >/dev/null; then
    bash tools/test-windows.sh
fi
