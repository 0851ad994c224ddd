#!/usr/bin/env bash
# Runs PROGRAM [ARGS...] as an unprivileged user: as it is when not root, else as user
# nobody, for tests of file permissions that root would ignore. Exits 77 (skipped) when root
# cannot change its user here.
# As nobody the program runs from a copy in a temporary folder, and so do the sanitizer
# suppression files that ASAN_OPTIONS, UBSAN_OPTIONS, LSAN_OPTIONS and TSAN_OPTIONS name: the
# build and the sources may be in a home folder no one else may enter (Debian makes every
# home mode 0700).
set -u
if [ "$(id -u)" -ne 0 ]; then
    exec "$@"
fi
as_nobody=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
if ! "${as_nobody[@]}" true 2>/dev/null; then
    echo "skipped: cannot switch from root to user nobody with setpriv"
    exit 77
fi

work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
chmod 0755 "$work"
program=$work/$(basename "$1")
install -m 0755 "$1" "$program" || exit 1
shift
for variable in ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS TSAN_OPTIONS; do
    options=${!variable:-}
    [[ $options =~ (^|:)suppressions=([^:]*) ]] || continue
    install -m 0644 "${BASH_REMATCH[2]}" "$work/$variable.supp" || exit 1
    export "$variable=${options/suppressions=${BASH_REMATCH[2]}/suppressions=$work/$variable.supp}"
done
if ! "${as_nobody[@]}" test -x "$program"; then
    echo "skipped: user nobody cannot reach the temporary folder $work (TMPDIR)"
    exit 77
fi
"${as_nobody[@]}" "$program" "$@"
