#!/usr/bin/env bash
# The package as built: the files a Linux audio user expects where hosts and desktops look
# for them, the user guide with its pictures and the changelog made from CHANGELOG.md, the
# version of VERSION throughout, the libraries JUCE opens by name among the dependencies,
# Debian's hardening in the binaries, AppStream's and the desktop entry's validators,
# and lintian: no error and no warning.
# Usage: check_deb.sh DEB
set -euo pipefail
deb=$1
here=$(cd "$(dirname "$0")" && pwd)
version=$(tr -d '[:space:]' <"$here/../../VERSION")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
dpkg-deb -x "$deb" "$work/root"
status=0
fail() { echo "FAILED  $*"; status=1; }

expected=(
    usr/lib/vst3/Okavel.vst3/Contents/x86_64-linux/Okavel.so
    usr/lib/lv2/Okavel.lv2/manifest.ttl
    usr/lib/lv2/Okavel.lv2/dsp.ttl
    usr/lib/lv2/Okavel.lv2/libOkavel.so
    usr/lib/lv2/okavel-presets.lv2/manifest.ttl
    usr/lib/lv2/okavel-presets.lv2/tight-kick.ttl
    usr/share/okavel/presets/tight-kick.txt
    "usr/share/vst3/presets/Dovetail Audio/Okavel/Tight kick.vstpreset"
    usr/bin/okavel
    usr/bin/okavel-render
    usr/share/applications/audio.okavel.okavel.desktop
    usr/share/metainfo/audio.okavel.okavel.metainfo.xml
    usr/share/man/man1/okavel.1.gz
    usr/share/man/man1/okavel-render.1.gz
    usr/share/doc/okavel/copyright
    usr/share/doc/okavel/changelog.gz
    usr/share/doc/okavel/guide.html
    usr/share/doc/okavel/images/editor.png
    usr/share/doc-base/okavel-guide
)
for size in 16 22 24 32 48 64 128 256; do
    expected+=("usr/share/icons/hicolor/${size}x${size}/apps/okavel.png")
done
for f in "${expected[@]}"; do
    [ -f "$work/root/$f" ] || fail "the package has no /$f"
done
for size in 16 22 24 32 48 64 128 256; do
    icon=$work/root/usr/share/icons/hicolor/${size}x${size}/apps/okavel.png
    [ -f "$icon" ] && ! file "$icon" | grep -q "$size x $size" && fail "$(file "$icon")"
done
echo "ok      ${#expected[@]} files in place"

# The guide whole: every picture it shows beside it, none it does not.
doc=$work/root/usr/share/doc/okavel
if [ -f "$doc/guide.html" ]; then
    shown=$(grep -o '<img [^>]*src="[^"]*"' "$doc/guide.html" | sed 's/.*src="//; s/"$//' | sort -u)
    shipped=$(cd "$doc" && find images -type f | sort)
    [ "$shown" = "$shipped" ] || fail "the guide shows [$(echo $shown)] but the package has [$(echo $shipped)] beside it"
    echo "ok      the user guide in /usr/share/doc/okavel with its $(grep -c . <<<"$shipped") pictures"
fi
# The package's changelog is CHANGELOG.md's, signed by the package's maintainer.
if [ -f "$doc/changelog.gz" ]; then
    diff <(zcat "$doc/changelog.gz") \
        <(/usr/bin/python3 "$here/../../tools/changelog.py" debian "$here/../../CHANGELOG.md" "$(dpkg-deb -f "$deb" Maintainer)") \
        >"$work/changelog.diff" || fail "the package's changelog is not CHANGELOG.md's: $(cat "$work/changelog.diff")"
    echo "ok      the changelog is CHANGELOG.md's"
fi

[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version $(dpkg-deb -f "$deb" Version), VERSION says $version"
grep -q "doap:revision \"$version\"" "$work/root/usr/lib/lv2/Okavel.lv2/dsp.ttl" || fail "the LV2 data does not say version $version"
grep -q "release version=\"$version\"" "$work/root/usr/share/metainfo/audio.okavel.okavel.metainfo.xml" ||
    fail "the metainfo has no release $version"
zcat "$work/root/usr/share/man/man1/okavel-render.1.gz" | grep -q "Okavel $version" || fail "the manual page is not of version $version"
echo "ok      version $version in the package, the LV2 data, the metainfo and the manual pages"

# JUCE opens the X11 libraries its windows need with dlopen: dpkg-shlibdeps cannot see
# them in the binaries' links.
depends=$(dpkg-deb -f "$deb" Depends)
echo "        Depends: $depends"
for p in libx11-6 libxext6 libxrandr2 libxcursor1 libxinerama1; do
    grep -q "$p" <<<"$depends" || fail "Depends lacks $p, which the binaries open by name"
done
for p in libasound2 libfreetype6 libgl1; do
    grep -q "$p" <<<"$depends" || fail "Depends lacks $p, which the binaries link"
done
# Fonts are found by name at run time: the menus' DejaVu Sans Mono and its oblique face
# (fonts-dejavu-extra), and a sans-serif face for okavel-render's plot labels (DejaVu Sans).
for p in fonts-dejavu-core fonts-dejavu-extra; do
    grep -qE "(^|, )$p(,|$| )" <<<"$depends" || fail "Depends lacks $p, whose faces the menus and the plot draw with"
done

appstreamcli validate --no-net "$work/root/usr/share/metainfo/audio.okavel.okavel.metainfo.xml" >"$work/appstream" 2>&1 ||
    { cat "$work/appstream"; fail "appstreamcli validate"; }
echo "ok      appstreamcli validate: $(tail -n 1 "$work/appstream")"
desktop-file-validate "$work/root/usr/share/applications/audio.okavel.okavel.desktop" || fail "desktop-file-validate"
for page in okavel okavel-render; do
    warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l "$work/root/usr/share/man/man1/$page.1.gz" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "man $page: $warnings"
done
echo "ok      the desktop entry and the manual pages"

# The LV2 data against the LV2 specifications, as hosts read it; the facts hosts and package
# managers show about the plug-in.
lv2_validate "$work"/root/usr/lib/lv2/Okavel.lv2/*.ttl "$work"/root/usr/lib/lv2/okavel-presets.lv2/*.ttl >"$work/lv2_validate" 2>&1 || true
if ! grep -q "^Found 0 errors" "$work/lv2_validate"; then
    grep -v '^Skipping' "$work/lv2_validate"; fail "lv2_validate"
else
    echo "ok      lv2_validate: $(grep '^Found' "$work/lv2_validate")"
fi
dsp=$work/root/usr/lib/lv2/Okavel.lv2/dsp.ttl
homepage=$(dpkg-deb -f "$deb" Homepage)
maintainer=$(dpkg-deb -f "$deb" Maintainer)
for fact in "doap:homepage <$homepage>" "foaf:mbox <mailto:${maintainer#*<}" "doap:license <" "doap:shortdesc \"" "lv2:GeneratorPlugin"; do
    grep -qF "${fact%>}" "$dsp" || fail "the LV2 data lacks $fact"
done
grep -q "units:unit" "$dsp" || fail "the LV2 controls have no units"
echo "ok      home page $homepage and contact $maintainer in the package and the LV2 data"

# Debian's hardening in every shipped binary, read from the files themselves: position-
# independent, read-only relocations resolved at load (full RELRO), the stack protector, and
# libc's checked (_FORTIFY_SOURCE) functions.
binaries=(usr/bin/okavel usr/bin/okavel-render usr/lib/vst3/Okavel.vst3/Contents/x86_64-linux/Okavel.so
          usr/lib/lv2/Okavel.lv2/libOkavel.so)
hardened=0
for f in "${binaries[@]}"; do
    elf=$work/root/$f
    [ -f "$elf" ] || continue
    dynamic=$(readelf -dW "$elf")
    symbols=$(readelf --dyn-syms -W "$elf")
    missing=()
    case "$f" in usr/bin/*) grep -qE 'FLAGS_1\).*PIE' <<<"$dynamic" || missing+=("PIE") ;; esac
    readelf -lW "$elf" | grep -q 'GNU_RELRO' || missing+=("RELRO")
    grep -qE '\(FLAGS\).*BIND_NOW|FLAGS_1\).* NOW' <<<"$dynamic" || missing+=("BIND_NOW")
    grep -q ' __stack_chk_fail' <<<"$symbols" || missing+=("stack protector")
    grep -qE ' __[a-z0-9_]+_chk(@|$)' <<<"$symbols" || missing+=("fortified functions")
    if [ ${#missing[@]} -gt 0 ]; then
        fail "/$f lacks Debian's hardening: ${missing[*]}"
    else
        hardened=$((hardened + 1))
    fi
done
[ "$hardened" -eq ${#binaries[@]} ] &&
    echo "ok      hardening (PIE, full RELRO, stack protector, fortified functions) in all $hardened binaries"

# Info-level tags are shown too (-I), but only errors and warnings fail.
if lintian -I --fail-on error,warning "$deb" >"$work/lintian" 2>"$work/lintian.err"; then
    echo "ok      lintian: $(grep -c . "$work/lintian" || true) tags, none an error or a warning"
else
    fail "lintian"
    grep -v 'running with root privileges' "$work/lintian.err" || true
fi
sed 's/^/        /' "$work/lintian"
exit $status
