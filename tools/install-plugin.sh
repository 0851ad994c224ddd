#!/usr/bin/env bash
# Copies the built bundles, and the presets for VST3 hosts, to where the user's hosts look for them.
set -euo pipefail
cd "$(dirname "$0")/.."
artefacts=build/Okavel_artefacts/Release
mkdir -p "$HOME/.vst3" "$HOME/.lv2"
rm -rf "$HOME/.vst3/Okavel.vst3" "$HOME/.lv2/Okavel.lv2" "$HOME/.lv2/okavel-presets.lv2"
cp -R "$artefacts/VST3/Okavel.vst3" "$HOME/.vst3/"
cp -R "$artefacts/LV2/Okavel.lv2" "$artefacts/LV2/okavel-presets.lv2" "$HOME/.lv2/"
# The build names the presets' folder after the vendor and the plug-in, as hosts expect.
for folder in "$artefacts"/VST3/presets/*/*/; do
    installed="$HOME/.vst3/presets/${folder#"$artefacts/VST3/presets/"}"
    rm -rf "$installed"
    mkdir -p "$installed"
    cp "$folder"*.vstpreset "$installed"
done
echo "Installed $HOME/.vst3/Okavel.vst3 and its presets in ${installed%/}, $HOME/.lv2/Okavel.lv2 and its presets, $HOME/.lv2/okavel-presets.lv2"
