#!/usr/bin/env bash
# Cross-builds the image libraries JUCE's graphics need (Debian's JUCE leaves its bundled
# copies out, and Debian packages neither for MinGW) as static libraries, from Debian's own
# source packages, into PREFIX/lib and PREFIX/include. Everything happens under WORK: a
# private apt source list with deb-src lines, the unpacked sources and their build folders.
# Nothing is done again once PREFIX holds the libraries.
# Usage: thirdparty.sh WORK PREFIX
set -euo pipefail
work=$(mkdir -p "$1" && cd "$1" && pwd)
prefix=$(mkdir -p "$2" && cd "$2" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
jobs=${JOBS:-2}

if [ -f "$prefix/lib/libpng16.a" ] && [ -f "$prefix/lib/libjpeg.a" ] && [ -f "$prefix/include/jpegint.h" ] && grep -q "JUCE needs it" "$prefix/include/jconfig.h" 2>/dev/null; then
    exit 0
fi

# apt with the system's Debian archives turned into source archives, kept in WORK so the
# machine's own apt configuration is left as it is.
apt_dir=$work/apt
mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$work/src"
sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/*.sources >"$apt_dir/sources.list.d/debian-src.sources"
apt_options=(-o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$apt_dir/sources.list.d"
             -o Dir::State::Lists="$apt_dir/lists" -o APT::Sandbox::User=root)
apt-get "${apt_options[@]}" -qq update

# Unpacks the newest version of a source package that the archive still serves (a
# security index may name a version its pool no longer holds) and prints its folder.
unpacked() { (cd "$work/src" && ls -d "$1"-*/ 2>/dev/null | head -n 1 | sed 's|/$||'); }
fetch_source() {
    local package=$1 version
    if [ -z "$(unpacked "$package")" ]; then
        for version in $(apt-cache "${apt_options[@]}" showsrc "$package" | awk '/^Version:/ { print $2 }' | sort -rV); do
            (cd "$work/src" && apt-get "${apt_options[@]}" -qq source "$package=$version" >/dev/null 2>&1) && break
        done
    fi
    [ -n "$(unpacked "$package")" ] || { echo "no source of $package could be fetched from Debian's archive" >&2; return 1; }
    echo "$work/src/$(unpacked "$package")"
}

cross=(-G "Unix Makefiles" -DCMAKE_TOOLCHAIN_FILE="$here/mingw-w64-x86_64.cmake" -DCMAKE_BUILD_TYPE=Release
       -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_POSITION_INDEPENDENT_CODE=ON)

png=$(fetch_source libpng1.6)
cmake -S "$png" -B "$work/build/libpng" "${cross[@]}" \
    -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF -DSKIP_INSTALL_PROGRAMS=ON >/dev/null
cmake --build "$work/build/libpng" -j"$jobs" >/dev/null
cmake --install "$work/build/libpng" >/dev/null

# SIMD needs NASM and only speeds up JPEG decoding, which the plug-in never does.
jpeg=$(fetch_source libjpeg-turbo)
cmake -S "$jpeg" -B "$work/build/libjpeg-turbo" "${cross[@]}" \
    -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF >/dev/null
cmake --build "$work/build/libjpeg-turbo" -j"$jobs" >/dev/null
cmake --install "$work/build/libjpeg-turbo" >/dev/null
# JUCE asks for libjpeg's internal declarations too; Debian's libjpeg-dev installs them.
cp "$jpeg/jpegint.h" "$prefix/include/"

# JUCE includes jpeglib.h inside a namespace of its own after windows.h, and then names
# that namespace's `boolean`; libjpeg's Windows configuration leaves the typedef out once
# rpcndr.h (the global `boolean`, also unsigned char) has been read. The same typedef,
# always made, serves both.
sed -i 's|^#ifndef __RPCNDR_H__ .*|#if 1 /* the same type as rpcndr.h'"'"'s: JUCE needs it in its own namespace too */|' "$prefix/include/jconfig.h"
grep -q 'JUCE needs it in its own namespace' "$prefix/include/jconfig.h"
