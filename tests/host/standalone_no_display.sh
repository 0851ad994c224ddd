#!/usr/bin/env bash
# The Standalone app without a display: DISPLAY unset, and DISPLAY naming a display no server
# answers. Each time it prints a message on stderr and exits with a failure status, neither
# crashing (a signal) nor hanging. Usage: standalone_no_display.sh ARTEFACTS_DIR
set -euo pipefail
app="$1/Standalone/Okavel"
here=$(cd "$(dirname "$0")" && pwd)
source "$here/hostsupport.sh"

# A display number no server listens on.
unused=90
while [ -e "/tmp/.X11-unix/X$unused" ] || DISPLAY=:$unused xdpyinfo >/dev/null 2>&1; do
    unused=$((unused + 1))
done

status=0
for display in unset ":$unused"; do
    if [ "$display" = unset ]; then
        # With DISPLAY unset JUCE tries :0, so a server there makes this case moot.
        if DISPLAY=:0 xdpyinfo >/dev/null 2>&1; then
            echo "DISPLAY unset: skipped, an X server answers at :0"
            continue
        fi
        code=0; env -u DISPLAY timeout 30 "$app" >"$work/out" 2>"$work/err" || code=$?
    else
        code=0; DISPLAY=$display timeout 30 "$app" >"$work/out" 2>"$work/err" || code=$?
    fi
    message=$(cat "$work/err")
    echo "DISPLAY $display: exit status $code, stderr: $message"
    # 124 is timeout's (a hang), 128 and above a signal such as a segmentation fault.
    if [ "$code" -eq 0 ] || [ "$code" -ge 124 ] || ! grep -qi "no display" <<<"$message"; then
        status=1
    fi
done
exit $status
