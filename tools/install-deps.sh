#!/usr/bin/env bash
# Installs the Debian packages that the build, the tests and the demo need,
# asking apt only for what is missing so a second run costs nothing.
# --windows installs, instead, what the Windows cross build and its checks under Wine need
# (tools/build-windows.sh).
set -euo pipefail

packages=(
  # build
  build-essential cmake pkg-config juce-modules-source lv2-dev
  libasound2-dev libjack-jackd2-dev libcurl4-gnutls-dev libfreetype-dev libfontconfig1-dev
  libx11-dev libxcomposite-dev libxcursor-dev libxext-dev libxinerama-dev libxrandr-dev
  libxrender-dev libgl-dev libglu1-mesa-dev libgtk-3-dev libwebkit2gtk-4.0-dev
  libflac-dev libvorbis-dev libogg-dev
  # tests and benchmarks (ccache, when there, keeps compiled objects between builds)
  libgtest-dev libbenchmark-dev clang clang-format clang-tidy libclang-rt-14-dev mda-lv2 lv2file lv2proc lilv-utils ccache gdb
  xvfb xauth x11-utils mesa-utils imagemagick xdotool openbox jalv jackd2 ardour
  # asset generation
  python3 python3-pil fonts-dejavu-core console-setup-linux
  # the renderer benchmark (bench/render_memory.sh)
  time bc
  # the Debian package (tools/package.sh) and its tests (tests/package/)
  dpkg-dev binutils file lintian appstream desktop-file-utils man-db mmdebstrap debian-archive-keyring
  # lv2_validate runs sord_validate, which lv2-dev does not depend on
  sordi
)
if [ "${1:-}" = "--windows" ]; then
  packages=(
    # the cross compilers (posix threads) and zlib for them
    g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
    mingw-w64-x86-64-dev libz-mingw-w64-dev
    # unpacking Debian's sources of libpng and libjpeg-turbo, which are cross-built
    dpkg-dev
    # the checks under Wine, on the same X server and tools as the Linux GUI tests
    wine wine64 xvfb xauth x11-utils imagemagick xdotool openbox python3 python3-pil
    # the archive for users
    zip
  )
fi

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
