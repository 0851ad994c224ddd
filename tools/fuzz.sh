#!/usr/bin/env bash
# Runs the fuzzers for longer than the test command's bounded minute, keeping what they learn:
# each target's corpus lives in fuzz-corpus/NAME and grows from run to run, and an input that
# fails is written into fuzz-corpus/NAME-findings/ (add it to tests/fuzz/seeds/NAME and to a
# unit test once mended). The targets run side by side, each for the whole time.
# Usage: tools/fuzz.sh [--minutes N] [state] [preset]     (default: 10 minutes, both)
set -euo pipefail
cd "$(dirname "$0")/.."
minutes=10
names=()
while [ $# -gt 0 ]; do
    case $1 in
        --minutes) minutes=${2:?--minutes needs a number}; shift 2 ;;
        state | preset) names+=("$1"); shift ;;
        *) echo "usage: tools/fuzz.sh [--minutes N] [state] [preset]" >&2; exit 2 ;;
    esac
done
[[ $minutes =~ ^[0-9]+$ ]] && [ "$minutes" -gt 0 ] || { echo "--minutes takes a whole number above 0, not '$minutes'" >&2; exit 2; }
[ ${#names[@]} -gt 0 ] || names=(state preset)

bash tools/install-deps.sh --test
source tools/sanitizers.sh
build_asan "${names[@]/#/okavel_fuzz_}" >/dev/null

run_fuzzers $((minutes * 60)) fuzz-corpus "${names[@]}"
