#!/usr/bin/env bash
# Builds the unit tests, the renderer's tests and the lilv host's LV2 cases with clang under
# AddressSanitizer + UndefinedBehaviorSanitizer (with the fuzzers) and under ThreadSanitizer,
# runs them, and runs the two fuzzers side by side for a bounded time (OKAVEL_FUZZ_SECONDS, 60;
# tools/fuzz.sh runs them for longer). Any sanitizer report fails the run. --build-only builds and stops (the test command builds while ctest runs).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh --test
source tools/sanitizers.sh

fuzzseconds=${OKAVEL_FUZZ_SECONDS:-60}
# okavel_lv2host builds the LV2 bundle too, instrumented, and loads it in the lilv host's cases.
targets="okavel_tests okavel_render_tests okavel-render okavel_lv2host"

echo "== building under AddressSanitizer + UndefinedBehaviorSanitizer, and ThreadSanitizer"
build_asan $targets okavel_fuzz_state okavel_fuzz_preset
configure_sanitized build-tsan "-fsanitize=thread"
cmake --build build-tsan -j"$(nproc)" --target $targets
[ "${1:-}" = "--build-only" ] && exit 0

echo "== AddressSanitizer + UndefinedBehaviorSanitizer"
(cd build-asan && ctest --output-on-failure --timeout 900 -j"$(nproc)")

# Each fuzzer starts from the seeds alone, so the test command's minute is the same every time.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
run_fuzzers "$fuzzseconds" "$scratch" state preset || { echo "a fuzzer found a failing input"; exit 1; }

echo "== ThreadSanitizer"
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/tests/sanitizers/tsan.supp
(cd build-tsan && OKAVEL_STRESS_SECONDS=${OKAVEL_STRESS_SECONDS:-5} ctest --output-on-failure --timeout 900 -j"$(nproc)")
