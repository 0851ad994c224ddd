#!/usr/bin/env bash
# Cross-builds Okavel for 64-bit Windows with Debian's MinGW-w64, from the same sources and
# Debian's JUCE: the VST3 bundle and the Standalone app in build-windows/, checked to need
# no DLL beyond Windows' own, then packed with the presets, the licence and a read-me into a
# zip whose path is the last line printed.
# --tests also builds the checks that run under Wine (tests/windows; run them with ctest in
# build-windows, or through tools/test-windows.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=$root/build-windows
targets=(Okavel_VST3 Okavel_Standalone)
[ "${1:-}" = "--tests" ] && targets+=(okavel_windows_host_tests)

bash tools/install-deps.sh --windows
JOBS=$(nproc) bash tools/windows/thirdparty.sh "$build/thirdparty" "$build/thirdparty/prefix"

# Link-time optimisation is left off: the cross build is the slowest one, and LTO would
# lengthen every link of it; the Linux build keeps it.
cmake -S . -B "$build" -G "Unix Makefiles" \
    -DCMAKE_TOOLCHAIN_FILE="$root/tools/windows/mingw-w64-x86_64.cmake" \
    -DOKAVEL_WINDOWS_PREFIX="$build/thirdparty/prefix" \
    -DCMAKE_BUILD_TYPE=Release -DOKAVEL_LTO=OFF >/dev/null
cmake --build "$build" -j2 --target "${targets[@]}"

artefacts=$build/Okavel_artefacts/Release
vst3=$artefacts/VST3/Okavel.vst3
exe=$artefacts/Standalone/Okavel.exe
bash tools/windows/check-imports.sh "$vst3/Contents/x86_64-win/Okavel.vst3" "$exe"

# The VST3 presets come from the native build, whose tool hosts its VST3 bundle through JUCE:
# a preset file holds the plug-in's state and class ID, the same on every platform.
cmake -S . -B "$root/build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$root/build" -j2 --target okavel_vst3_presets
vst3presets=$root/build/Okavel_artefacts/Release/VST3/presets

# The archive for users: the bundle, the app, the presets, the user guide with its
# pictures, the changes, the licence and where they go.
version=$(cat VERSION)
stage=$build/package/Okavel-$version-windows-x64
rm -rf "$build/package"
mkdir -p "$stage"
cp -R "$vst3" "$stage/"
cp "$exe" "$stage/"
sed 's/$/\r/' LICENSE >"$stage/LICENSE.txt"
sed "s/@VERSION@/$version/; s/$/\r/" tools/windows/README-windows.txt >"$stage/README.txt"
# The preset library, as the text the editor pastes, and as VST3 presets in the folders
# (vendor, then plug-in) that go into Documents\VST3 Presets.
mkdir -p "$stage/Presets"
for preset in resources/presets/*.txt; do
    sed 's/$/\r/' "$preset" >"$stage/Presets/$(basename "$preset")"
done
/usr/bin/python3 tools/make_guide_html.py docs/guide.md "$stage/Guide" >/dev/null
sed 's/$/\r/' CHANGELOG.md >"$stage/CHANGELOG.txt"
mkdir -p "$stage/VST3 Presets"
cp -R "$vst3presets"/. "$stage/VST3 Presets/"
zip="$build/Okavel-$version-windows-x64.zip"
rm -f "$zip"
(cd "$build/package" && zip -qr -X "$zip" "$(basename "$stage")")
echo "$zip"
