#!/usr/bin/env bash
# Frames per second and the process's CPU share of the editor in a real window: idle, with
# the meter moving, minimised. Xvfb with Mesa's software OpenGL, so the CPU share includes
# the drawing itself. Numbers go to the report, never into a test.
#   bench/editor_frames.sh [BUILD]      (default: build; needs the okavel_editor_frames target)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
WITHDISPLAY_SCREEN=1920x1080x24 exec tests/gui/withdisplay.sh "$build/bench/okavel_editor_frames"
