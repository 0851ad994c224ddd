#!/usr/bin/env bash
# Makes the README's and the user guide's pictures again, from the code as it is: the sound
# pictures with okavel-render (tools/make_pictures.py), the editor from the editor itself in
# a real X window (the GUI test that checks the picture keeps what it drew). Writes
# docs/images/; the tests fail when those pictures no longer match what the code makes.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/build.sh --target okavel-render okavel_gui_tests
/usr/bin/python3 tools/make_pictures.py build/render/okavel-render docs/images
# The test compares its capture with the committed picture; a first or changed picture fails
# that comparison, which is why its result does not count here, only its capture.
(cd build/tests/gui && rm -f editor-readme.png &&
    ../../../tests/gui/withdisplay.sh ./okavel_gui_tests --gtest_filter='Pictures.*' >/dev/null 2>&1 || true)
[ -f build/tests/gui/editor-readme.png ] || { echo "make_pictures: the editor drew no picture" >&2; exit 1; }
cp build/tests/gui/editor-readme.png docs/images/editor.png
echo "docs/images"
