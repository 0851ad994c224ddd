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

# Runs the fuzzers NAMES side by side for SECONDS each, with corpus ROOT/NAME, findings in
# ROOT/NAME-findings and the output in ROOT/NAME.log; then prints each one's result and
# ending. Fails when any of them found a failing input.
run_fuzzers() { # SECONDS ROOT NAMES...
    local seconds=$1 root=$2 name status=0
    shift 2
    local pids=()
    mkdir -p "$root"
    for name in "$@"; do
        run_fuzzer "$name" "$seconds" "$root/$name" "$root/$name-findings" >"$root/$name.log" 2>&1 &
        pids+=($!)
    done
    for name in "$@"; do
        if wait "${pids[0]}"; then
            echo "$name: no finding"
        else
            echo "$name: a finding ($root/$name-findings/):"
            status=1
        fi
        pids=("${pids[@]:1}")
        grep -E '^(stat::|#[0-9]+ +DONE)|ERROR|SUMMARY' "$root/$name.log" | tail -n 8
    done
    return $status
}
