#!/usr/bin/env bash
# Regenerates every image the build embeds, from freely licensed sources.
set -euo pipefail
cd "$(dirname "$0")/.."
/usr/bin/python3 tools/make_font_atlas.py framework/resources/font.png
/usr/bin/python3 tools/make_notice_strip.py framework/resources/font.png resources/notice.png
/usr/bin/python3 tools/make_editor_art.py resources/base.png resources/txt.png
