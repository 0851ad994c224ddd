#!/usr/bin/env bash
# Builds the unit tests with clang under AddressSanitizer + UndefinedBehaviorSanitizer (with the
# fuzzers) and under ThreadSanitizer, runs them, and runs each fuzzer for a bounded time.
# Any sanitizer report fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh

fuzzseconds=${OKAVEL_FUZZ_SECONDS:-60}
targets="okavel_tests okavel-render"

configure() { # dir flags extra-cmake-args...
    local dir=$1 flags=$2
    shift 2
    CC=clang CXX=clang++ cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOKAVEL_LTO=OFF -DOKAVEL_SANITIZED=ON \
        -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
        -DCMAKE_EXE_LINKER_FLAGS="$flags" -DCMAKE_SHARED_LINKER_FLAGS="$flags" "$@"
}

common="-fno-omit-frame-pointer -fno-sanitize-recover=all"

echo "== AddressSanitizer + UndefinedBehaviorSanitizer"
configure build-asan "-fsanitize=address,undefined -fsanitize=fuzzer-no-link $common" -DOKAVEL_FUZZ=ON
cmake --build build-asan -j"$(nproc)" --target $targets okavel_fuzz_state okavel_fuzz_preset
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:suppressions=$PWD/tests/sanitizers/ubsan.supp
export LSAN_OPTIONS=suppressions=$PWD/tests/sanitizers/lsan.supp
(cd build-asan && ctest --output-on-failure --timeout 900)

for name in state preset; do
    corpus=$(mktemp -d)
    echo "== fuzzing $name for ${fuzzseconds}s"
    build-asan/tests/fuzz/okavel_fuzz_$name -max_total_time="$fuzzseconds" -max_len=8192 -print_final_stats=1 \
        "$corpus" tests/fuzz/seeds/$name 2>&1 | tail -n 12
    rm -rf "$corpus"
done

echo "== ThreadSanitizer"
configure build-tsan "-fsanitize=thread $common"
cmake --build build-tsan -j"$(nproc)" --target $targets
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/tests/sanitizers/tsan.supp
(cd build-tsan && OKAVEL_STRESS_SECONDS=${OKAVEL_STRESS_SECONDS:-5} ctest --output-on-failure --timeout 900)
