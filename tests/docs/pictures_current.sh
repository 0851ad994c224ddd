#!/usr/bin/env bash
# The sound pictures in docs/images are what okavel-render makes today: each is drawn again
# and compared pixel by pixel. (The editor's picture is checked by the GUI tests.)
# Usage: pictures_current.sh OKAVEL_RENDER SOURCE_DIR
set -euo pipefail
render=$1
source_dir=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
/usr/bin/python3 "$source_dir/tools/make_pictures.py" "$render" "$work" >/dev/null
/usr/bin/python3 - "$work" "$source_dir/docs/images" <<'PY'
import os, sys
from PIL import Image, ImageChops
made, committed = sys.argv[1], sys.argv[2]
status = 0
for name in sorted(os.listdir(made)):
    path = os.path.join(committed, name)
    if not os.path.exists(path):
        print(f"FAILED  docs/images/{name} is missing"); status = 1; continue
    a, b = Image.open(os.path.join(made, name)).convert("RGB"), Image.open(path).convert("RGB")
    if a.size != b.size or ImageChops.difference(a, b).getbbox() is not None:
        print(f"FAILED  docs/images/{name} is not what the code draws today"); status = 1
    else:
        print(f"ok      docs/images/{name}")
if status:
    print("if the change is meant: bash tools/make_pictures.sh, and look at the pictures")
sys.exit(status)
PY
