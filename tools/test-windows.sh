#!/usr/bin/env bash
# The Windows build with its checks, run under Wine: the VST3 in JUCE's host, the
# Standalone app's editor and menu (ctest in build-windows/).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/build-windows.sh --tests >/dev/null
(cd build-windows && ctest --output-on-failure --timeout 600)
