#!/usr/bin/env bash
# The main job: installs what is missing, builds, renders the bundled demo loop through the
# plug-in's processor into out/ (audio and plot), and installs the plug-in for the user's hosts.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/build.sh
mkdir -p out
/usr/bin/python3 tools/make_demo_loop.py out/demo-loop.wav
build/render/okavel-render out/demo-loop.wav out/demo-okavel.wav --overwrite \
    --freq 45hz --wet 0.1 --dry 0.5 --threshold off --plot out/demo-okavel.png \
    --save-state out/demo-okavel.state
bash tools/install-plugin.sh
echo "Listen: out/demo-loop.wav (input) and out/demo-okavel.wav (with the sub); look: out/demo-okavel.png"
