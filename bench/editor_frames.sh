#!/usr/bin/env bash
# Frames per second and the process's CPU share of the editor in a real window: idle, with
# the meter moving, minimised; then the Standalone app's CPU share, idle and minimised, where
# it is built. Xvfb with Mesa's software OpenGL, so the CPU share includes the drawing
# itself. Numbers go to the report, never into a test.
# Each state is measured for SECONDS (5 unless given; 20 or more on a shared machine).
#   bench/editor_frames.sh [BUILD] [SECONDS]   (default: build; needs the okavel_editor_frames target)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
seconds=${2:-5}
if [ "${EDITOR_FRAMES_DISPLAY:-}" != yes ]; then
    EDITOR_FRAMES_DISPLAY=yes WITHDISPLAY_SCREEN=1920x1080x24 exec tests/gui/withdisplay.sh "$0" "$build" "$seconds"
fi

"$build/bench/okavel_editor_frames" "$seconds"

app="$build/Okavel_artefacts/Release/Standalone/Okavel"
[ -x "$app" ] || exit 0
home=$(mktemp -d)
HOME=$home "$app" >/dev/null 2>&1 &
pid=$!
trap 'kill $pid 2>/dev/null || true; rm -rf "$home"' EXIT
ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }
share() { # STATE: the app's CPU share over the measured seconds
    local before after
    before=$(ticks)
    sleep "$seconds"
    after=$(ticks)
    printf '%-16s %s %% CPU\n' "$1" "$(echo "scale=1; ($after - $before) * 100 / $(getconf CLK_TCK) / $seconds" | bc)"
}
sleep 8
echo "Standalone app, 100 %:"
share "idle visible"
xdotool windowminimize "$(xdotool search --pid $pid --onlyvisible | head -n 1)"
sleep 2
share "minimised"
