#!/usr/bin/env bash
# Bad input to the packaging scripts: each case must fail, saying why in one line that names
# the cause, and leave no package behind.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
make_deb=$source_dir/tools/package/make_deb.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/empty" "$work/debug" "$work/locked" "$work/out"
echo 'CMAKE_BUILD_TYPE:STRING=Debug' >"$work/debug/CMakeCache.txt"
echo "a file, not a folder" >"$work/file"
# A configured build with nothing built yet: what cmake's configure step alone leaves.
cmake -S "$source_dir" -B "$work/configured" -DCMAKE_BUILD_TYPE=Release -DOKAVEL_TESTS=OFF >"$work/configure.log" 2>&1 ||
    { cat "$work/configure.log"; echo "FAILED  configuring an empty build"; exit 1; }

status=0
# expect WHAT PATTERN COMMAND...: the command fails and its last line of output matches.
expect() {
    local what=$1 pattern=$2 output code=0
    shift 2
    output=$("$@" 2>&1) || code=$?
    local last
    last=$(tail -n 1 <<<"$output")
    if [ "$code" -ne 0 ] && grep -qE "$pattern" <<<"$last" && ! ls "$work"/out/*.deb >/dev/null 2>&1; then
        echo "ok      $what: $last"
    else
        echo "FAILED  $what (exit $code, expected a line matching \"$pattern\"):"
        sed 's/^/        /' <<<"$output"
        status=1
    fi
}

expect "no build at all" "^package: no build in $work/empty" \
    "$make_deb" "$work/empty" "$work/out"
expect "a build folder that does not exist" "^package: no build in $work/nowhere" \
    "$make_deb" "$work/nowhere" "$work/out"
expect "a Debug build" "^package: .* is not a Release build" \
    "$make_deb" "$work/debug" "$work/out"
expect "a configured build with nothing built" "^package: the build in $work/configured is incomplete, it has no .*Okavel" \
    "$make_deb" "$work/configured" "$work/out"
expect "an output folder inside a file" "^package: cannot create the output folder $work/file/out \(Not a directory\)" \
    "$make_deb" "$work/configured" "$work/file/out"
expect "package.sh: an output folder that cannot be made, refused before building" \
    "^package: cannot create the output folder /proc/okavel-out" \
    bash "$source_dir/tools/package.sh" /proc/okavel-out

# Root writes anywhere: the unwritable folder is tried as user nobody, with a copy of the
# script and what it reads before the folders' checks, since the sources may be in a home
# folder no one else may enter.
if [ "$(id -u)" -ne 0 ] || setpriv --reuid=nobody --regid=nogroup --clear-groups true 2>/dev/null; then
    chmod 0755 "$work"
    chmod 0555 "$work/locked"
    as_user=()
    user_make_deb=$make_deb
    if [ "$(id -u)" -eq 0 ]; then
        as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
        mkdir -p "$work/tree/tools"
        cp -R "$source_dir/tools/package" "$work/tree/tools/"
        cp "$source_dir/VERSION" "$work/tree/"
        chmod -R a+rX "$work/tree"
        user_make_deb=$work/tree/tools/package/make_deb.sh
    fi
    expect "an output folder without write access" "^package: cannot write to the output folder $work/locked \(Permission denied\)" \
        "${as_user[@]}" "$user_make_deb" "$work/configured" "$work/locked"
    mkdir -m 0777 "$work/open"
    expect "a build folder without write access" "^package: cannot write to the build folder $work/configured \(Permission denied\)" \
        "${as_user[@]}" "$user_make_deb" "$work/configured" "$work/open"
else
    echo "skipped an output folder without write access: cannot switch from root to user nobody"
fi
exit $status
