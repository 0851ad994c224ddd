#!/usr/bin/env bash
# Builds the Debian package: installs what is missing, builds the shipped targets in build/
# (the build the tests use, configured the same way) and packs them into
# out/okavel_<VERSION>_<arch>.deb, or into OUTDIR. The package's path is the last line.
# Usage: bash tools/package.sh [OUTDIR]
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/package/common.sh
out=${1:-out}
# Before a long build: the package has to have somewhere to go.
require_writable_folder "$out" "output folder"
bash tools/build.sh --target Okavel_VST3 Okavel_LV2 Okavel_Standalone okavel-render okavel_package_data
bash tools/package/make_deb.sh build "$out"
