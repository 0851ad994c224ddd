#!/bin/sh
# Runs a command as an unprivileged user: as it is when not root, else as user nobody, for
# tests of file permissions that root would ignore. Exits 77 (skipped) when root cannot
# change its user here.
if [ "$(id -u)" -ne 0 ]; then
    exec "$@"
fi
as_nobody="setpriv --reuid=nobody --regid=nogroup --clear-groups"
if ! $as_nobody true 2>/dev/null; then
    echo "skipped: cannot switch from root to user nobody with setpriv"
    exit 77
fi
exec $as_nobody "$@"
