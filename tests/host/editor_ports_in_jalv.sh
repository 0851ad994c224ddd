#!/usr/bin/env bash
# jalv.gtk3 with the editor open sets the ports from a preset chosen in its Presets menu
# (port values alone: Frequency 45 Hz, Attack 335.210449 ms, Dry 0): the editor shows 45Hz, the sub
# is heard at 45 Hz and stays there; the editor writes nothing back. The bundle is copied
# without its program presets, so the host's preset is the only one on the menu.
# Usage: editor_ports_in_jalv.sh JACKRIG ARTEFACTS_DIR OUT_DIR   (needs an X display)
set -euo pipefail
rig=$1
artefacts=$2
out=$3
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
uri=https://okavel.audio/lv2/okavel
source "$here/hostsupport.sh"
mkdir -p "$out"

mkdir -p "$work/lv2/Okavel.lv2" "$work/lv2/host-preset.lv2"
for f in "$artefacts/LV2/Okavel.lv2/"*; do
    [ "$(basename "$f")" = manifest.ttl ] || cp "$f" "$work/lv2/Okavel.lv2/"
done
# The manifest's statements are separated by blank lines; the presets' are dropped.
/usr/bin/python3 -c "
import sys
blocks = open(sys.argv[1]).read().split('\n\n')
open(sys.argv[2], 'w').write('\n\n'.join(b for b in blocks if 'pset:Preset' not in b) + '\n')
" "$artefacts/LV2/Okavel.lv2/manifest.ttl" "$work/lv2/Okavel.lv2/manifest.ttl"
cat >"$work/lv2/host-preset.lv2/manifest.ttl" <<EOF
@prefix lv2: <http://lv2plug.in/ns/lv2core#> .
@prefix pset: <http://lv2plug.in/ns/ext/presets#> .
@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .

<preset.ttl> a pset:Preset ; lv2:appliesTo <$uri> ; rdfs:seeAlso <preset.ttl> .
EOF
cat >"$work/lv2/host-preset.lv2/preset.ttl" <<EOF
@prefix lv2: <http://lv2plug.in/ns/lv2core#> .
@prefix pset: <http://lv2plug.in/ns/ext/presets#> .
@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .

<preset.ttl>
	a pset:Preset ;
	lv2:appliesTo <$uri> ;
	rdfs:label "Host preset" ;
	lv2:port [ lv2:symbol "freq" ; pset:value 45.0 ] , [ lv2:symbol "attack" ; pset:value 335.210449 ] ,
		[ lv2:symbol "dry" ; pset:value 0.0 ] .
EOF
export LV2_PATH=$work/lv2

start_jack
background jalv.gtk3 --jack-name okavel "$uri" >"$work/jalv.log" 2>&1
if ! window=$(wait_for_window); then
    echo "jalv.gtk3 showed no editor"; cat "$work/jalv.log"; exit 1
fi

# Waits (30 s at most) for the editor to show LABEL on Frequency; keeps the last capture.
expect_label() {
    local label=$1
    for _ in $(seq 1 60); do
        import -window "$window" "$out/jalv-ports-$label.png"
        if /usr/bin/python3 "$here/checkeditor.py" "$out/jalv-ports-$label.png" "$root/resources/base.png" "$root/resources/txt.png" 1 "$label" >"$work/check.txt"; then
            echo "editor: $(cat "$work/check.txt")"
            return 0
        fi
        sleep 0.5
    done
    echo "the editor did not show $label: $(cat "$work/check.txt") FAILED"
    return 1
}

status=0
# Records two seconds of the plug-in's output and compares the sub's frequency.
expect_frequency() {
    local what=$1 expected=$2 result
    if result=$(sub_frequency_is "$rig" "$expected"); then
        echo "$what: $result (expected $expected) ok"
    else
        echo "$what: $result, expected $expected FAILED"
        status=1
    fi
}

expect_label 51Hz || status=1
# The menu by keyboard (the editor never takes keys before a click): the menu bar, Presets,
# past "Save Preset..." and "Delete Current Preset..." to the one preset.
xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
xdotool key --delay 300 F10 Right Down Down Down Return
expect_label 45Hz || status=1
expect_frequency "the host's preset, the editor open" 45
expect_frequency "the host's preset, a moment later" 45
expect_label 45Hz || status=1
exit $status
