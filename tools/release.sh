#!/usr/bin/env bash
# Makes a release of the committed tree in one new folder, release/okavel-<VERSION>/: the
# Debian package (tools/package.sh), the Windows zip (tools/build-windows.sh, which installs
# the cross toolchain and Wine with tools/install-deps.sh --windows where they are missing),
# the source archive okavel-<VERSION>.tar.gz (git archive of HEAD, under okavel-<VERSION>/),
# the release notes okavel-<VERSION>-notes.md (CHANGELOG.md's section for the version) and
# SHA256SUMS over them, checked with sha256sum -c. The folder's path is the last line.
# Refuses a tree with uncommitted changes or untracked files: the archive is HEAD, and the
# packages must be built from the same sources; and one whose CHANGELOG.md does not start
# with the version being released. The packages are made only for a tree on which
# tools/fresh-root-check.sh has passed: without a recorded pass it runs that first.
# --source-only makes the source archive, the notes and their checksums only, without the builds.
# Usage: bash tools/release.sh [--source-only]
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/package/common.sh

sourceonly=no
case "${1:-}" in
    --source-only) sourceonly=yes ;;
    "") ;;
    *)
        echo "usage: tools/release.sh [--source-only]" >&2
        exit 2
        ;;
esac

changes=$(git status --porcelain)
if [ -n "$changes" ]; then
    echo "release: the tree has uncommitted changes or untracked files; commit, stash or remove them first:" >&2
    head -n 10 <<<"$changes" | sed 's/^/  /' >&2
    exit 1
fi

# The README's two commands have to have passed on a fresh Debian 12 for this very tree: when
# no such pass is recorded, the check runs now (it needs root) and the release waits for it.
if [ $sourceonly = no ] && ! bash tools/fresh-root-check.sh --passed; then
    echo "release: no passing run of tools/fresh-root-check.sh on this tree is recorded: running it now"
    bash tools/fresh-root-check.sh ||
        { echo "release: the README's commands fail on a fresh Debian 12 root (tools/fresh-root-check.sh): no release" >&2; exit 1; }
fi

version=$(project_version)
newest=$(/usr/bin/python3 tools/changelog.py newest CHANGELOG.md)
if [ "$newest" != "$version" ]; then
    echo "release: CHANGELOG.md's newest release is $newest but VERSION says $version: add a section for $version first" >&2
    exit 1
fi
folder=$(pwd)/release/okavel-$version
if [ -e "$folder" ]; then
    echo "release: $folder already exists; remove it to make the release again" >&2
    exit 1
fi
mkdir -p "$folder"
# A failed step leaves no half-made release behind.
trap 'rm -rf "$folder"' EXIT

git archive --format=tar.gz --prefix="okavel-$version/" -o "$folder/okavel-$version.tar.gz" HEAD
/usr/bin/python3 tools/changelog.py notes CHANGELOG.md "$version" "$folder/okavel-$version-notes.md"
if [ $sourceonly = no ]; then
    bash tools/package.sh "$folder" | tail -n 1
    if ! command -v x86_64-w64-mingw32-g++-posix >/dev/null || ! command -v wine >/dev/null; then
        echo "release: the Windows cross toolchain or Wine is missing; tools/build-windows.sh installs them (tools/install-deps.sh --windows)"
    fi
    zip=$(bash tools/build-windows.sh | tail -n 1)
    cp "$zip" "$folder/"
fi

(cd "$folder" && sha256sum -- * >SHA256SUMS && sha256sum -c --quiet SHA256SUMS)
trap - EXIT
echo "$folder"
