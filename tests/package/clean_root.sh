#!/usr/bin/env bash
# The package on a clean Debian 12: a minimal root from Debian's archive (mmdebstrap), the
# package installed into it with apt (so apt resolves its dependencies), then, inside it:
# every binary's libraries resolve, lv2ls lists the plug-in, okavel-render renders kicks with
# the sub at the set frequency, JUCE's hosting classes load the VST3 and LV2 plug-ins and
# process, the Standalone app starts (and says it has no display), and the desktop entry
# validates. Then the package is purged with the dependencies it brought, and no file it
# installed, nor any other new file, may remain.
#
# The root is made once and kept under $OKAVEL_TEST_ROOT_CACHE (default
# /var/cache/okavel-test-root), keyed by what it is made of; each run works on an overlay of
# it (a copy where overlays cannot be mounted), so the cached root never changes. Packages
# apt downloads are kept beside it.
#
# Usage: clean_root.sh DEB CHECKINSTALLED   (as root: it mounts and chroots)
set -euo pipefail
deb=$(realpath "$1")
checkinstalled=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
version=$(tr -d '[:space:]' <"$here/../../VERSION")
uri=https://okavel.audio/lv2/okavel
started=$(date +%s.%N)

if [ "$(id -u)" -ne 0 ]; then
    echo "skipped: making and entering a root needs root (mmdebstrap, mount, chroot)"
    exit 77
fi
# Every mount below belongs to a mount namespace of this run and goes with it.
if [ -z "${OKAVEL_CLEAN_ROOT_NS:-}" ]; then
    exec env OKAVEL_CLEAN_ROOT_NS=1 unshare --mount --propagation private "$0" "$@"
fi

# What the root is made of. Changing any of it makes a new root.
suite=bookworm
mirrors=("deb http://deb.debian.org/debian bookworm main"
         "deb http://deb.debian.org/debian bookworm-updates main"
         "deb http://deb.debian.org/debian-security bookworm-security main")
tools=lilv-utils,desktop-file-utils # lv2ls and desktop-file-validate
recipe="mmdebstrap --variant=apt --include=$tools --skip=cleanup/apt/lists $suite ${mirrors[*]}"
key=$(printf '%s' "$recipe" | sha256sum | cut -c1-16)
cache=${OKAVEL_TEST_ROOT_CACHE:-/var/cache/okavel-test-root}
lower=$cache/$key/root
archives=$cache/$key/archives

elapsed() { printf '%.1f s' "$(echo "$(date +%s.%N) - $1" | bc)"; }

mkdir -p "$cache"
exec 9>"$cache/lock"
flock 9 # one run makes the root or downloads into the cache, another waits for it
if [ -d "$lower" ]; then
    echo "root: cached ($cache/$key)"
else
    t=$(date +%s.%N)
    rm -rf "$cache/$key" "$cache/making"
    # Roots of other recipes are stale.
    find "$cache" -mindepth 1 -maxdepth 1 -type d -exec rm -rf {} +
    if ! mmdebstrap --quiet --variant=apt --include="$tools" --skip=cleanup/apt/lists "$suite" "$cache/making" "${mirrors[@]}" \
        >"$cache/mmdebstrap.log" 2>&1; then
        tail -n 20 "$cache/mmdebstrap.log"
        echo "FAILED: mmdebstrap could not make a $suite root from Debian's archive (log above)"
        exit 1
    fi
    mkdir -p "$cache/$key/archives/partial"
    mv "$cache/making" "$lower"
    echo "root: made in $(elapsed "$t") ($cache/$key)"
fi

work=$(mktemp -d /var/tmp/okavel-clean-root.XXXXXX)
root=$work/root
# The root holds bind mounts of /dev and of the cache: nothing is deleted while one is left.
cleanup() {
    umount -R "$root" 2>/dev/null || true
    if grep -q " $work/" /proc/self/mounts; then
        echo "mounts remain under $work: left in place"
    else
        rm -rf "$work"
    fi
}
trap cleanup EXIT
mkdir -p "$root" "$work/upper" "$work/overlay-work"
if ! mount -t overlay overlay -o "lowerdir=$lower,upperdir=$work/upper,workdir=$work/overlay-work" "$root" 2>/dev/null; then
    echo "root: overlays cannot be mounted here; working on a copy"
    cp -a "$lower/." "$root/"
fi
mount -t proc proc "$root/proc"
mount --rbind /dev "$root/dev"
mount --bind /etc/resolv.conf "$root/etc/resolv.conf"
mount --bind "$archives" "$root/var/cache/apt/archives"
mkdir -p "$root/tmp/okavel"
cp "$deb" "$checkinstalled" "$root/tmp/okavel/"
inroot() {
    chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/tmp/okavel LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive "$@"
}

status=0
# quiet COMMAND...: passes when the command prints nothing (what it prints is the fault).
quiet() {
    local output
    output=$("$@")
    [ -z "$output" ] || { echo "$output"; return 1; }
}
check() { # check WHAT COMMAND...: runs it, prints its output and whether it passed
    local what=$1 output
    shift
    if output=$("$@" 2>&1); then
        echo "ok      $what${output:+: $output}"
    else
        echo "FAILED  $what"
        [ -n "$output" ] && sed 's/^/        /' <<<"$output"
        status=1
    fi
}

# Every path in the root but the ones apt, dpkg and the kernel keep their state in.
snapshot() {
    (cd "$root" && find . -xdev \( -path ./proc -o -path ./dev -o -path ./sys -o -path ./tmp -o -path ./run \
        -o -path ./var/cache/apt -o -path ./var/lib/apt -o -path ./var/lib/dpkg -o -path ./var/log \
        -o -path ./var/cache/debconf -o -path ./var/cache/ldconfig \) -prune -o -print | sort)
}

snapshot >"$work/before"
t=$(date +%s.%N)
apt_install() { inroot apt-get install -y -q --no-install-recommends /tmp/okavel/"$(basename "$deb")"; }
if ! apt_install >"$work/apt.log" 2>&1; then
    # The cached package lists may name files the archive no longer has.
    inroot apt-get update -q >>"$work/apt.log" 2>&1 && apt_install >>"$work/apt.log" 2>&1 || {
        cat "$work/apt.log"; echo "FAILED  apt-get install of the package"; exit 1; }
fi
flock -u 9 # the downloads are in (runs share the cache's package folder)
echo "ok      apt-get install $(basename "$deb") ($(grep -c '^Unpacking ' "$work/apt.log") packages, $(elapsed "$t"))"
inroot dpkg-query -L okavel | sort >"$work/installed"

check "installed version is $version" test "$(inroot dpkg-query -W -f='${Version}' okavel)" = "$version"
unresolved() {
    local f
    while read -r f; do
        [ -f "$root$f" ] && [ "$(head -c 4 "$root$f" | od -An -c | tr -d ' ')" = '177ELF' ] || continue
        inroot ldd "$f" | grep 'not found' | sed "s|^|$f: |" || true
    done <"$work/installed"
}
check "every binary's libraries resolve" quiet unresolved
lv2_listed() { inroot lv2ls | grep -Fx "$uri"; }
check "lv2ls lists the plug-in" lv2_listed

/usr/bin/python3 "$here/audiofile.py" kicks "$root/tmp/okavel/kicks.wav" 3
check "okavel-render --version" test "$(inroot okavel-render --version)" = "okavel-render $version"
render_frequency() {
    inroot okavel-render /tmp/okavel/kicks.wav /tmp/okavel/sub.wav --overwrite --freq 45hz --dry 0 --wet 1 --bits 16 --quiet >&2 || return 1
    local hz
    hz=$(/usr/bin/python3 "$here/audiofile.py" frequency "$root/tmp/okavel/sub.wav")
    echo "$hz Hz"
    /usr/bin/python3 -c "import sys; sys.exit(0 if abs($hz - 45) <= 0.5 else 1)"
}
check "okavel-render: the sub of kicks at --freq 45hz" render_frequency
render_presets() {
    local preset count=0
    for preset in "$root"/usr/share/okavel/presets/*.txt; do
        [ -f "$preset" ] || return 1
        inroot okavel-render /tmp/okavel/kicks.wav /tmp/okavel/sub.wav --overwrite --preset "${preset#"$root"}" --quiet >&2 || return 1
        count=$((count + 1))
    done
    echo "$count presets"
}
check "okavel-render renders each installed preset" render_presets
lv2_presets() { inroot lv2info "$uri" | grep -F -e "Tight kick" -e "Long 808 tail"; }
check "lilv finds the installed LV2 presets" lv2_presets

tool=/tmp/okavel/$(basename "$checkinstalled")
missing_for_tool() { inroot ldd "$tool" | grep 'not found' || true; }
check "the hosting check needs only libraries the package brought" quiet missing_for_tool
check "JUCE hosts the VST3" inroot "$tool" vst3 /usr/lib/vst3/Okavel.vst3 "$version"
check "JUCE hosts the LV2" inroot "$tool" lv2 "$uri"
# With DISPLAY unset JUCE opens ":0.0", which another test's private X server may be answering
# meanwhile (the root shares this machine's abstract sockets): the app is given a display name
# no server has. (tests/host/standalone_no_display.sh tries DISPLAY unset where :0 is free.)
standalone_without_display() {
    local output code=0
    output=$(inroot env DISPLAY=:none okavel 2>&1) || code=$?
    echo "exit $code: $output"
    [ "$code" -eq 1 ] && grep -q "no display" <<<"$output"
}
check "okavel starts and reports the missing display" standalone_without_display
check "desktop-file-validate" inroot desktop-file-validate /usr/share/applications/audio.okavel.okavel.desktop

t=$(date +%s.%N)
inroot apt-get purge -y -q okavel >"$work/purge.log" 2>&1 && inroot apt-get autoremove --purge -y -q >>"$work/purge.log" 2>&1 ||
    { cat "$work/purge.log"; echo "FAILED  apt-get purge"; exit 1; }
echo "ok      apt-get purge okavel and autoremove --purge ($(elapsed "$t"))"
snapshot >"$work/after"
leftover() {
    local f n=0
    while read -r f; do
        [ "$f" = "/." ] && continue
        if [ -e "$root$f" ] && ! grep -qxF ".$f" "$work/before"; then
            echo "still there: $f"
            n=$((n + 1))
        fi
    done <"$work/installed"
    comm -13 "$work/before" "$work/after" | sed 's/^\./new: /'
    comm -23 "$work/before" "$work/after" | sed 's/^\./gone: /'
    ls "$root/var/lib/dpkg/info" | grep '^okavel\.' | sed 's|^|dpkg still lists: |' || true
}
check "after the purge no file of the $(wc -l <"$work/installed") it installed remains, and nothing else changed" quiet leftover

echo "clean-root test: $(elapsed "$started")"
exit $status
