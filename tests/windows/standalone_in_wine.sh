#!/usr/bin/env bash
# The Windows Standalone app under Wine (run through inwine.sh): for interface scales 1 and
# 1.5, stored where Windows keeps the app's settings, the editor's window is captured and
# checked by checkeditor.py as the Linux GUI tests check theirs; at scale 1 a right click on
# the editor must open the menu, a new top-level window. Screenshots stay in OUT_DIR.
# Wine stubs the DXGI wait for the vertical blank, after which JUCE's Windows peers flush
# their repaints, so the window is minimised and restored before each capture to make it
# draw again. Wine draws the editor's OpenGL child window into an X window of its own that
# it keeps outside the app's window on this X server (where the app's window shows black):
# the check captures that window, the viewable unnamed one at least the editor's size, and
# keeps the on-screen window's capture beside it for a person to compare.
# Usage: standalone_in_wine.sh OKAVEL_EXE OUT_DIR
set -euo pipefail
exe=$1
out=$2
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
mkdir -p "$out"
source "$root/tests/host/hostsupport.sh"

# %APPDATA% of the prefix, where JUCE's userApplicationDataDirectory is on Windows.
appdata=$(winepath -u "$(wine cmd /c 'echo %APPDATA%' 2>/dev/null | tr -d '\r')")
settings="$appdata/Okavel/Okavel.settings"
store_scale_windows() {
    mkdir -p "$(dirname "$settings")"
    printf '<?xml version="1.0" encoding="UTF-8"?>\n\n<PROPERTIES>\n  <VALUE name="UIScale" val="%s"/>\n</PROPERTIES>\n' "$1" >"$settings"
}

redraw() {
    xdotool windowminimize --sync "$1" 2>/dev/null || xdotool windowminimize "$1"
    sleep 1
    xdotool windowactivate --sync "$1" 2>/dev/null || xdotool windowmap "$1"
    sleep 2
}

# Captures each viewable unnamed X window at least the editor's size at SCALE into
# OUT/NAME.png until one shows the editor; fails when none does.
capture_gl_window() {
    local scale=$1 name=$2 id geometry
    local minw minh
    minw=$(awk -v s="$scale" 'BEGIN { print int (322 * s) }')
    minh=$(awk -v s="$scale" 'BEGIN { print int (408 * s) }')
    while read -r id geometry; do
        IFS='x+' read -r w h _ <<<"$geometry"
        [ "$w" -ge "$minw" ] && [ "$h" -ge "$minh" ] || continue
        xwininfo -id "$id" | grep -q 'Map State: IsViewable' || continue
        # Wine places it a pixel above and left of the screen's corner: the capture misses
        # that row and column, given back (black) so the editor lies where it should.
        import -window "$id" png:- 2>/dev/null \
            | convert - -background black -gravity southeast -extent "$((w + 1))x$((h + 1))" "$out/$name.png" || continue
        if /usr/bin/python3 "$root/tests/host/checkeditor.py" "$out/$name.png" "$root/resources/base.png" "$root/resources/txt.png" "$scale"; then
            echo "$scale: the editor, drawn with OpenGL, in X window $id ($geometry)"
            return 0
        fi
    done < <(xwininfo -root -tree | awk '$2 == "(has" && $5 == "()" { print $1, $6 }')
    return 1
}

visible_windows() {
    xdotool search --onlyvisible --name '' 2>/dev/null | sort || true
}

# Starts the app and waits for its window (in $window; the process in $app).
launch() {
    background wine "$exe" >"$work/standalone.log" 2>&1
    app=$!
    window=$(wait_for_window) || { echo "$1: no window appeared"; cat "$work/standalone.log"; return 1; }
    sleep 3 # the OpenGL context, the first frames and the scale's resize
    redraw "$window"
}

quit() {
    wineserver --kill 2>/dev/null || true
    wait "$app" 2>/dev/null || true
}

# Right-clicks the editor and waits for the menu, a new window large enough to hold its
# three lines (it may show before it has its final size); sets $menu. Under load Wine often
# lets a click only activate the window, so the window is activated first and the click is
# tried three times.
open_menu() {
    local before attempt candidate geometry
    before=$(visible_windows)
    menu=""
    for attempt in 1 2 3; do
        eval "$(xdotool getwindowgeometry --shell "$window")"
        xdotool windowactivate --sync "$window" 2>/dev/null || true
        xdotool mousemove --sync $((X + WIDTH / 2 + attempt)) $((Y + HEIGHT / 2))
        sleep 0.5
        xdotool mousedown 3
        sleep 0.2
        xdotool mouseup 3
        for _ in $(seq 1 50); do
            for candidate in $(comm -13 <(echo "$before") <(visible_windows)); do
                geometry=$(xdotool getwindowgeometry --shell "$candidate" 2>/dev/null) || continue
                eval "$geometry"
                if [ "$WIDTH" -ge 60 ] && [ "$HEIGHT" -ge 40 ]; then
                    menu="$candidate ${WIDTH}x${HEIGHT} at $X,$Y"
                    return 0
                fi
            done
            sleep 0.1
        done
        echo "right click $attempt: no menu window yet"
    done
    return 1
}

status=0
for scale in 1 1.5; do
    store_scale_windows "$scale"
    name="wine-standalone-$scale"
    launch "$scale" || { status=1; continue; }
    import -window "$window" "$out/$name-onscreen.png"
    capture_gl_window "$scale" "$name" || { echo "$scale: no window shows the editor"; status=1; }

    if [ "$scale" = 1 ]; then
        # Some starts of the app under Wine take no right click at all; a second start does.
        if ! open_menu; then
            echo "right click: no menu in this start of the app; starting it again"
            quit
            launch "$scale" && open_menu || true
        fi
        if [ -z "$menu" ]; then
            echo "right click: no menu window opened"; status=1
        else
            echo "right click: menu window $menu"
            sleep 1
            import -window root "$out/wine-standalone-menu.png"
            xdotool key Escape
        fi
    fi
    quit
done
exit $status
