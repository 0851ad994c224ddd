#!/usr/bin/env bash
# Runs a command with an X display: the session's own if there is one, else a private
# Xvfb (Mesa's llvmpipe gives it OpenGL 4.5 core) with a window manager, both stopped
# afterwards. Without a window manager the atoms JUCE's windows look up do not exist.
# WITHDISPLAY_SCREEN=WxHxDEPTH asks for a private server of that size even when there is a
# display already, for tests that depend on the screen's size.
set -euo pipefail
if [ -z "${WITHDISPLAY_SCREEN:-}" ] && [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
    exec "$@"
fi
numberfile=$(mktemp)
# -displayfd lets the server pick a free display itself: safe when several run at once.
Xvfb -displayfd 3 -screen 0 "${WITHDISPLAY_SCREEN:-1920x1080x24}" -noreset -nolisten tcp 3>"$numberfile" >/dev/null 2>&1 &
xvfb=$!
# The server and the window manager start in their own time: each is waited for, a minute
# at most.
deadline=$((SECONDS + 60))
until [ -s "$numberfile" ] || [ "$SECONDS" -ge "$deadline" ]; do
    sleep 0.05
done
[ -s "$numberfile" ] || { echo "withdisplay: Xvfb did not start" >&2; exit 1; }
display=":$(head -n 1 "$numberfile")"
rm -f "$numberfile"
DISPLAY=$display openbox >/dev/null 2>&1 &
wm=$!
trap 'kill $wm $xvfb 2>/dev/null || true' EXIT
deadline=$((SECONDS + 60))
until DISPLAY=$display xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; do
    [ "$SECONDS" -lt "$deadline" ] || { echo "withdisplay: the window manager (openbox) did not start" >&2; exit 1; }
    sleep 0.05
done
DISPLAY=$display LIBGL_ALWAYS_SOFTWARE=1 "$@"
