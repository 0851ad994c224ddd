#!/usr/bin/env bash
# Packs a finished build into okavel_<VERSION>_<arch>.deb in OUTDIR and prints the package's
# path as its last line. The files are the build's own (cmake --install of the build the
# tests ran), stripped of their symbol tables as Debian does; the dependencies are worked
# out from the binaries by dpkg-shlibdeps, for the libraries they link and for those they
# load at run time by name (JUCE opens the X11 libraries with dlopen).
# Usage: tools/package/make_deb.sh BUILD_DIR OUTDIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/common.sh"
[ $# -eq 2 ] || die "usage: tools/package/make_deb.sh BUILD_DIR OUTDIR"
build=$1
out=$2
source_dir=$(cd "$here/../.." && pwd)
packaging=$source_dir/packaging
version=$(project_version)

require_writable_folder "$out" "output folder"
out=$(cd "$out" && pwd)
[ -f "$build/CMakeCache.txt" ] ||
    die "no build in $build: build it first with bash tools/package.sh (or bash tools/build.sh)"
build=$(cd "$build" && pwd)
require_writable_folder "$build" "build folder" # the package is staged in it
grep -qx 'CMAKE_BUILD_TYPE:STRING=Release' "$build/CMakeCache.txt" ||
    die "$build is not a Release build: the package ships what the Release build's tests test"

# CHANGELOG.md's newest release is the one being packed.
changelog_version=$(/usr/bin/python3 "$source_dir/tools/changelog.py" newest "$source_dir/CHANGELOG.md") ||
    die "CHANGELOG.md cannot be read (above)"
[ "$changelog_version" = "$version" ] ||
    die "CHANGELOG.md's newest release is $changelog_version but VERSION says $version: add a section for $version"

arch=$(dpkg-architecture -qDEB_HOST_ARCH)
deb=$out/okavel_${version}_${arch}.deb
rm -f "$deb" # a failure leaves no older package under the name

# dpkg-shlibdeps and dpkg-gencontrol work in a source tree's debian/ folder, with the
# package's files in debian/okavel.
work=$build/package
staging=$work/debian/okavel
rm -rf "$work"
mkdir -p "$staging"
umask 022

[ -f "$build/packaging/shipped.txt" ] || die "$build was configured without packaging/: configure it again (bash tools/package.sh does)"
while IFS= read -r file; do
    [ -e "$file" ] || die "the build in $build is incomplete, it has no $file: build it with bash tools/package.sh"
done <"$build/packaging/shipped.txt"
if ! log=$(DESTDIR=$staging cmake --install "$build" --prefix /usr 2>&1); then
    echo "$log" >&2
    die "cmake --install of $build failed"
fi

# The build has to be of this source's version: a build configured before VERSION changed
# would still carry the old one.
built=$("$staging/usr/bin/okavel-render" --version)
[ "$built" = "okavel-render $version" ] || die "$build was built as \"$built\", not $version: rebuild it"
grep -q "doap:revision \"$version\"" "$staging/usr/lib/lv2/Okavel.lv2/dsp.ttl" ||
    die "the LV2 bundle in $build does not say version $version: rebuild it"

elf_files() {
    find "$1" -type f -print0 | while IFS= read -r -d '' f; do
        [ "$(head -c 4 "$f" | od -An -c | tr -d ' ')" = '177ELF' ] && printf '%s\n' "$f"
    done
}
mapfile -t elves < <(elf_files "$staging" | sort)
[ ${#elves[@]} -gt 0 ] || die "no binaries in the staged install of $build"

# Strip as dh_strip does; plug-in modules are shared objects, not programs.
for f in "${elves[@]}"; do
    case "$f" in
        *.so) strip --remove-section=.comment --remove-section=.note --strip-unneeded "$f"; chmod 0644 "$f" ;;
        *) strip --remove-section=.comment --remove-section=.note "$f" ;;
    esac
done

# The Debian changelog the build wrote from CHANGELOG.md (packaging/CMakeLists.txt).
changelog=$build/packaging/changelog
cp "$packaging/control" "$changelog" "$work/debian/"
mkdir -p "$staging/DEBIAN"
cd "$work"
dpkg-shlibdeps -T"$work/debian/substvars" "${elves[@]#"$work/"}"

# Libraries the binaries open by name: every library file name written in them that this
# system resolves. A stub linked against them lets dpkg-shlibdeps name their packages,
# alternatives and minimum versions as it does for linked libraries.
mapfile -t opened < <(strings -a "${elves[@]}" | grep -xE 'lib[A-Za-z0-9_+-]+\.so\.[0-9]+' | sort -u)
known=$(ldconfig -p)
linkable=()
for lib in "${opened[@]}"; do
    if grep -qF "$(printf '\t%s (' "$lib")" <<<"$known"; then
        linkable+=("-l:$lib")
    else
        echo "package: warning: the binaries name $lib, which this system does not have: not a dependency" >&2
    fi
done
if [ ${#linkable[@]} -gt 0 ]; then
    stub=debian/dlopen-stub/stub.so # in a package folder of its own, not in the package
    mkdir -p "$(dirname "$stub")/DEBIAN"
    echo 'void okavel_dlopen_stub (void) {}' >"$work/stub.c"
    cc -shared -o "$stub" "$work/stub.c" -Wl,--no-as-needed "${linkable[@]}"
    dpkg-shlibdeps --warnings=0 -pdlopen -T"$work/debian/substvars" "$stub"
else
    echo "dlopen:Depends=" >>"$work/debian/substvars"
fi

# The contact address and home page, as the build gave them to the plug-ins.
cached() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
contact=$(cached OKAVEL_SUPPORT_EMAIL)
homepage=$(cached OKAVEL_HOMEPAGE)
[ -n "$contact" ] && [ -n "$homepage" ] || die "$build/CMakeCache.txt names no contact address or home page"
dpkg-gencontrol -pokavel -v"$version" -T"$work/debian/substvars" -P"$staging" \
    -Vokavel:Contact="$contact" -Vokavel:Homepage="$homepage"
(cd "$staging" && find usr -type f -print0 | sort -z | xargs -0 md5sum) >"$staging/DEBIAN/md5sums"
chmod 0644 "$staging/DEBIAN/control" "$staging/DEBIAN/md5sums"

# File times from the changelog's date: the same source and build give the same package.
SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -l "$changelog" -S Timestamp) \
    dpkg-deb --root-owner-group -Zxz --build "$staging" "$work/okavel.deb" >/dev/null
mv "$work/okavel.deb" "$deb"
echo "$deb"
