#!/usr/bin/env bash
# Installs the Debian packages the project needs, asking apt only for what is missing so a
# second run costs nothing.
#   tools/install-deps.sh            what building, the Debian package and the demo need (the
#                                    main job, tools/package.sh)
#   tools/install-deps.sh --test     that and what the tests, the sanitizer builds, the
#                                    benchmarks and the asset tools use (the test command)
#   tools/install-deps.sh --windows  instead, what the Windows cross build and its checks under
#                                    Wine need (tools/build-windows.sh)
set -euo pipefail

build=(
  # compilers, JUCE and the libraries it builds against (the JUCE patches need patch)
  build-essential cmake pkg-config patch juce-modules-source
  libasound2-dev libjack-jackd2-dev libcurl4-gnutls-dev libfreetype-dev libfontconfig1-dev
  libx11-dev libxcomposite-dev libxext-dev libxcursor-dev libxinerama-dev libxrandr-dev
  libxrender-dev libgl-dev libglu1-mesa-dev libgtk-3-dev libwebkit2gtk-4.0-dev
  libflac-dev libvorbis-dev libogg-dev
  # the icons and the demo loop; okavel-render's plot labels need a sans-serif face (DejaVu Sans)
  python3 python3-pil fonts-dejavu-core
  # the user guide as HTML for the package (tools/make_guide_html.py)
  python3-markdown
  # Debian's hardening flags and the package itself (dpkg-shlibdeps, strip)
  dpkg-dev binutils
)
test=(
  # the tests and benchmarks (ccache, when there, keeps compiled objects between builds)
  libgtest-dev libbenchmark-dev ccache gdb git
  # the sanitizer builds and the fuzzers; the formatting check
  clang libclang-rt-14-dev clang-format clang-tidy
  # the GUI tests: an X server with Mesa's software OpenGL, a window manager, screenshots and
  # real pointer input; the menu's slanted face (DejaVu Sans Mono Oblique)
  xvfb xauth x11-utils mesa-utils libgl1-mesa-dri imagemagick xdotool openbox fonts-dejavu-extra
  # the hosts: JACK, jalv, Ardour, the lilv tools, mda SubSynth as a peer; lv2_validate
  # (lv2-dev) runs sord_validate (sordi), which lv2-dev does not depend on
  jackd2 jalv ardour lilv-utils lv2file lv2proc mda-lv2 lv2-dev sordi
  # the LV2 tests' own hosts on lilv (tests/lv2host, the editor's ports), which read the
  # editor's labels off a capture with libpng
  liblilv-dev libpng-dev
  # readers of the renderer's output other than JUCE's (tests/render)
  sox libsox-fmt-base sndfile-programs
  # the package's checks (tests/package/): its contents, lintian, a clean Debian 12 root
  file lintian appstream desktop-file-utils man-db mmdebstrap debian-archive-keyring
  # the renderer benchmark (bench/render_memory.sh) and the clean-root test's timings
  time bc
  # asset generation (tools/make_assets.sh): the editor's lettering and bitmap font
  console-setup-linux
)
case "${1:-}" in
  "") packages=("${build[@]}") ;;
  --test) packages=("${build[@]}" "${test[@]}") ;;
  --windows)
    packages=(
      # the cross compilers (posix threads) and zlib for them
      g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
      mingw-w64-x86-64-dev libz-mingw-w64-dev
      # unpacking Debian's sources of libpng and libjpeg-turbo, which are cross-built
      dpkg-dev
      # the checks under Wine, on the same X server and tools as the Linux GUI tests
      wine wine64 xvfb xauth x11-utils imagemagick xdotool openbox python3 python3-pil
      # the user guide as HTML in the zip
      python3-markdown
      # the archive for users
      zip
    )
    ;;
  *)
    echo "usage: tools/install-deps.sh [--test | --windows]" >&2
    exit 2
    ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
# Another apt (an unattended upgrade, a second terminal) holds its locks for a while: wait for
# them rather than fail at once. apt waits for dpkg's lock itself when told to; `update` does
# not wait for the package lists' lock, so it is tried again while that lock is the reason.
lockseconds=${OKAVEL_APT_LOCK_SECONDS:-600}
deadline=$((SECONDS + lockseconds))
until output=$($SUDO apt-get -o DPkg::Lock::Timeout="$lockseconds" update -qq 2>&1); do
  if ! grep -q "Could not get lock" <<<"$output" || [ "$SECONDS" -ge "$deadline" ]; then
    echo "$output" >&2
    exit 1
  fi
  echo "Waiting for another apt to finish ($(grep -m1 "Could not get lock" <<<"$output"))"
  sleep 5
done
[ -z "$output" ] || echo "$output"
$SUDO apt-get -o DPkg::Lock::Timeout="$((deadline > SECONDS ? deadline - SECONDS : 1))" \
  install -y -qq --no-install-recommends "${missing[@]}"
