#!/usr/bin/env bash
# Fails, listing the files, when any C++ file in the project differs from what
# clang-format makes of it with the project's .clang-format, or when clang-tidy finds what
# .clang-tidy checks for in the project's sources. `--fix` rewrites the formatting instead
# (and runs no clang-tidy). clang-tidy reads the compile commands of a clang build in
# build-tidy/, configured here (with the generated headers the sources include) when needed.
set -euo pipefail
cd "$(dirname "$0")/.."
command -v clang-format >/dev/null || { echo "check-format: clang-format is not installed (bash tools/install-deps.sh --test)" >&2; exit 1; }
mapfile -t files < <(git ls-files '*.cpp' '*.h' 2>/dev/null || find plugin framework render tests tools bench -name '*.cpp' -o -name '*.h')
if [ "${1:-}" = "--fix" ]; then
    clang-format -i "${files[@]}"
    exit 0
fi
unformatted=()
for f in "${files[@]}"; do
    clang-format --dry-run -Werror "$f" >/dev/null 2>&1 || unformatted+=("$f")
done
if [ ${#unformatted[@]} -gt 0 ]; then
    echo "check-format: these files are not formatted as .clang-format says (bash tools/check-format.sh --fix):" >&2
    printf '  %s\n' "${unformatted[@]}" >&2
    exit 1
fi
echo "check-format: ${#files[@]} files formatted"

command -v clang-tidy >/dev/null || { echo "check-format: clang-tidy is not installed (bash tools/install-deps.sh)" >&2; exit 1; }
build=build-tidy
CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug -DOKAVEL_LTO=OFF -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
cmake --build "$build" --target okavel_editor_data okavel_framework_data okavel_preset_data >/dev/null
# Every C++ source of the project's own that the build compiles; headers through them.
mapfile -t sources < <(python3 - "$build/compile_commands.json" "$(pwd)" <<'PY'
import json, os, sys
root = sys.argv[2] + os.sep
build = os.path.join(root, "build-")
files = {os.path.normpath(os.path.join(e["directory"], e["file"])) for e in json.load(open(sys.argv[1]))}
print("\n".join(sorted(f for f in files if f.startswith(root) and not f.startswith(build) and f.endswith(".cpp"))))
PY
)
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! printf '%s\n' "${sources[@]}" | xargs -P "${OKAVEL_TIDY_JOBS:-8}" -n 1 clang-tidy -p "$build" --quiet >"$log" 2>&1; then
    echo "check-format: clang-tidy finds these in the project's sources (.clang-tidy):" >&2
    grep -E '(warning|error):' "$log" | sort -u >&2 || cat "$log" >&2
    exit 1
fi
echo "check-format: clang-tidy clean on ${#sources[@]} sources"
