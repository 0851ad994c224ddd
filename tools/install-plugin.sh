#!/usr/bin/env bash
# Copies the built bundles to where the user's hosts look for them.
set -euo pipefail
cd "$(dirname "$0")/.."
artefacts=build/Okavel_artefacts/Release
mkdir -p "$HOME/.vst3" "$HOME/.lv2"
rm -rf "$HOME/.vst3/Okavel.vst3" "$HOME/.lv2/Okavel.lv2" "$HOME/.lv2/okavel-presets.lv2"
cp -R "$artefacts/VST3/Okavel.vst3" "$HOME/.vst3/"
cp -R "$artefacts/LV2/Okavel.lv2" "$artefacts/LV2/okavel-presets.lv2" "$HOME/.lv2/"
echo "Installed $HOME/.vst3/Okavel.vst3, $HOME/.lv2/Okavel.lv2 and its presets, $HOME/.lv2/okavel-presets.lv2"
