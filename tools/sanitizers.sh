# Shared by tools/sanitize.sh and tools/fuzz.sh (sourced): the sanitizer builds and one
# fuzzer run. Any sanitizer report stops the program under test.

# Configures a clang build in DIR with the sanitizer FLAGS: configure_sanitized DIR FLAGS [cmake args...]
configure_sanitized() {
    local dir=$1 flags="$2 -fno-omit-frame-pointer -fno-sanitize-recover=all"
    shift 2
    CC=clang CXX=clang++ cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOKAVEL_LTO=OFF -DOKAVEL_SANITIZED=ON \
        -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
        -DCMAKE_EXE_LINKER_FLAGS="$flags" -DCMAKE_SHARED_LINKER_FLAGS="$flags" "$@" >/dev/null
}

# The AddressSanitizer + UndefinedBehaviorSanitizer build, with the fuzzers, of TARGETS.
build_asan() {
    configure_sanitized build-asan "-fsanitize=address,undefined -fsanitize=fuzzer-no-link" -DOKAVEL_FUZZ=ON
    cmake --build build-asan -j"$(nproc)" --target "$@"
}

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:suppressions=$PWD/tests/sanitizers/ubsan.supp
export LSAN_OPTIONS=suppressions=$PWD/tests/sanitizers/lsan.supp

# Runs the fuzzer NAME (state, preset) for SECONDS over CORPUS, a folder it adds what it
# finds to, starting from the project's seeds; a failing input is written into FINDINGS.
run_fuzzer() { # NAME SECONDS CORPUS FINDINGS
    local name=$1 seconds=$2 corpus=$3 findings=$4
    mkdir -p "$corpus" "$findings"
    echo "== fuzzing $name for ${seconds}s (corpus $corpus)"
    build-asan/tests/fuzz/okavel_fuzz_$name -max_total_time="$seconds" -max_len=8192 -print_final_stats=1 \
        -artifact_prefix="$findings/" "$corpus" tests/fuzz/seeds/$name
}
