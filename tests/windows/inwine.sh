#!/usr/bin/env bash
# Runs a command (a Windows program through `wine`, or a script that starts them) with Wine
# set up for the build's checks: the Wine prefix OKAVEL_WINEPREFIX, made on first use and
# kept for the next run, and an X display from withdisplay.sh. Every Wine process of the
# prefix is ended afterwards, so nothing outlives the test.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
export WINEPREFIX=${OKAVEL_WINEPREFIX:?set OKAVEL_WINEPREFIX to the Wine prefix the checks use}
export WINEDEBUG=${WINEDEBUG:--all}
# No Mono or Gecko: the checks need neither, and Wine would ask to download them.
export WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$(dirname "$WINEPREFIX")"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    "$here/../gui/withdisplay.sh" wineboot --init >/dev/null 2>&1
    wineserver --wait
fi
trap 'wineserver --kill 2>/dev/null || true' EXIT
status=0
"$here/../gui/withdisplay.sh" "$@" || status=$?
exit $status
