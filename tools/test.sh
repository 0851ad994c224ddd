#!/usr/bin/env bash
# The test command: installs what is missing, builds, and runs every test.
#   tools/test.sh           everything: the shipped build and all of ctest, the sanitizer builds
#                           and the fuzzers, and the Windows checks where the cross tools are
#   tools/test.sh --quick   the edit-compile-test loop: a build without link-time optimisation
#                           of the unit tests, the renderer and its tests, and the real-time
#                           tests, and those tests that are not slow, in parallel (build-quick/)
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

if [ "${1:-}" = "--quick" ]; then
    bash tools/install-deps.sh --test
    bash tools/check-format.sh
    cmake -S . -B build-quick -DCMAKE_BUILD_TYPE=Release -DOKAVEL_LTO=OFF >/dev/null
    cmake --build build-quick -j"$jobs" --target okavel_tests okavel_render_tests okavel-render okavel_realtime_tests
    cd build-quick
    exec ctest -L 'unit|cli|realtime' -LE 'slow|host' -j"$jobs" --output-on-failure --timeout 300
elif [ $# -gt 0 ]; then
    echo "usage: tools/test.sh [--quick]" >&2
    exit 2
fi

phases=()
phase() { # NAME COMMAND...: runs the command and remembers how long it took
    local name=$1 start=$SECONDS
    shift
    "$@"
    phases+=("$(printf '%-34s %3d:%02d' "$name" $(((SECONDS - start) / 60)) $(((SECONDS - start) % 60)))")
}
ctest_release() { (cd build && ctest --output-on-failure --timeout 600 -j"$jobs"); }

phase "install what is missing" bash tools/install-deps.sh --test
phase "formatting" bash tools/check-format.sh
phase "build" bash tools/build.sh --tests

# The sanitizer builds need nothing from ctest, whose tests spend most of their time waiting
# (JACK's clock, windows, timers, Ardour): they compile meanwhile at the lowest priority, so
# the tests keep the processor whenever they want it.
sanitizerlog=build/sanitizer-build.log
nice -n 19 bash tools/sanitize.sh --build-only >"$sanitizerlog" 2>&1 &
sanitizerbuild=$!
trap 'kill $sanitizerbuild 2>/dev/null || true' EXIT
phase "ctest (sanitizer builds beside it)" ctest_release
# Once ctest is done nothing else needs the processor: the builds go back to normal priority,
# or on a machine that is busy with other work they would wait behind all of it. Lowering a
# niceness needs privilege; without it they finish at the lowest priority.
descendants() { local p; for p in $(ps -o pid= --ppid "$1" 2>/dev/null); do echo "$p"; descendants "$p"; done; }
# shellcheck disable=SC2046
renice -n 0 -p $sanitizerbuild $(descendants $sanitizerbuild) >/dev/null 2>&1 || true
waitsanitizerbuild() { wait $sanitizerbuild || { cat "$sanitizerlog"; return 1; }; }
phase "sanitizer builds, after ctest" waitsanitizerbuild

# The same unit tests under AddressSanitizer + UndefinedBehaviorSanitizer and under
# ThreadSanitizer, and the fuzzers for a bounded time.
phase "sanitizer tests and fuzzers" bash tools/sanitize.sh
# The Windows build and its checks under Wine, where the cross toolchain is installed.
windows=yes
if command -v x86_64-w64-mingw32-g++-posix >/dev/null && command -v wine >/dev/null; then
    phase "Windows build and checks" bash tools/test-windows.sh
else
    windows=no
fi

echo
echo "== every test passed; time per phase:"
printf '   %s\n' "${phases[@]}"
if [ $windows = no ]; then
    echo "== the Windows checks did NOT run: the cross toolchain and Wine are not installed."
    echo "   Install them with: bash tools/install-deps.sh --windows   (then run this again)"
fi
