#!/usr/bin/env bash
# tools/release.sh on a temporary clone carrying this tree's release script: it refuses a
# tree with an untracked file or an uncommitted change and leaves no release folder; from a
# clean tree, --source-only makes the source archive of HEAD under okavel-<VERSION>/, the
# release notes from CHANGELOG.md and a SHA256SUMS that sha256sum -c accepts, and leaves the
# tree clean; a CHANGELOG.md without a section for VERSION is refused. The full release (the
# Debian package and the Windows build) takes too long to run here; what lets it go ahead, a
# recorded pass of tools/fresh-root-check.sh on this very tree, is checked.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAILED  $*"
    exit 1
}

clone=$work/clone
git clone -q --no-checkout "$source_dir" "$clone"
git -C "$clone" checkout -q "$(git -C "$source_dir" rev-parse HEAD)"
for f in tools/release.sh tools/fresh-root-check.sh tools/package/common.sh tools/changelog.py CHANGELOG.md .gitignore VERSION; do
    cp "$source_dir/$f" "$clone/$f"
done
git -C "$clone" add -A
git -C "$clone" -c user.name=test -c user.email=test@invalid commit -q --allow-empty -m "the release script under test"
version=$(tr -d '[:space:]' <"$clone/VERSION")
release=$clone/release/okavel-$version

# expect_refusal WHAT: release.sh fails, naming uncommitted changes, and makes no folder.
expect_refusal() {
    local output code=0
    output=$(bash "$clone/tools/release.sh" --source-only 2>&1) || code=$?
    if [ $code -ne 0 ] && grep -q "uncommitted changes" <<<"$output" && [ ! -e "$clone/release" ]; then
        echo "ok      refuses $1: $(head -n 1 <<<"$output")"
    else
        fail "a tree with $1 (exit $code): $output"
    fi
}
echo "stray" >"$clone/notes.txt"
expect_refusal "an untracked file"
rm "$clone/notes.txt"
echo "# edited" >>"$clone/README.md"
expect_refusal "a changed tracked file"
git -C "$clone" checkout -q README.md

output=$(bash "$clone/tools/release.sh" --source-only) || fail "release.sh --source-only on a clean tree: $output"
[ "$(tail -n 1 <<<"$output")" = "$release" ] || fail "the last line is not the release folder: $output"
archive=okavel-$version.tar.gz
notes=okavel-$version-notes.md
[ "$(cd "$release" && printf '%s\n' * | LC_ALL=C sort | tr '\n' ' ')" = "SHA256SUMS $notes $archive " ] ||
    fail "the release folder holds: $(ls "$release")"
(cd "$release" && sha256sum -c --quiet SHA256SUMS) || fail "sha256sum -c SHA256SUMS"
diff <(tar -tzf "$release/$archive" | grep -v '/$' | sort) \
    <(git -C "$clone" ls-files | sed "s|^|okavel-$version/|" | sort) >"$work/files.diff" ||
    fail "the archive is not HEAD under okavel-$version/: $(cat "$work/files.diff")"
[ -z "$(git -C "$clone" status --porcelain)" ] || fail "the release left the tree dirty: $(git -C "$clone" status --porcelain)"
echo "ok      source archive of HEAD under okavel-$version/ with checked SHA256SUMS"
cmp -s "$release/$notes" <(/usr/bin/python3 "$source_dir/tools/changelog.py" notes "$source_dir/CHANGELOG.md" "$version") ||
    fail "the release notes are not CHANGELOG.md's section for $version: $(cat "$release/$notes")"
grep -qx "# Okavel $version" "$release/$notes" || fail "the release notes do not name $version: $(head -n 3 "$release/$notes")"
echo "ok      release notes from CHANGELOG.md's section for $version"

output=$(bash "$clone/tools/release.sh" --source-only 2>&1) && fail "a second release over the first succeeded"
grep -q "already exists" <<<"$output" || fail "a second release: $output"
echo "ok      refuses to make the release over an existing one"

# A version with no section in CHANGELOG.md: refused before anything is made.
rm -rf "$clone/release"
echo "99.0.0" >"$clone/VERSION"
git -C "$clone" -c user.name=test -c user.email=test@invalid commit -q -am "a version without its changelog section"
code=0
output=$(bash "$clone/tools/release.sh" --source-only 2>&1) || code=$?
[ $code -ne 0 ] && grep -q "add a section for 99.0.0" <<<"$output" && [ ! -e "$clone/release" ] ||
    fail "a release of a version CHANGELOG.md does not list (exit $code): $output"
echo "ok      refuses a version CHANGELOG.md has no section for: $output"
# The full release goes ahead only on a recorded fresh-root pass of HEAD's tree.
export OKAVEL_FRESH_ROOT_LOGS=$work/fresh-root
mkdir -p "$OKAVEL_FRESH_ROOT_LOGS"
passed() { bash "$clone/tools/fresh-root-check.sh" --passed; }
passed && fail "a pass is seen with nothing recorded"
other=$(git -C "$clone" hash-object -t tree /dev/null) # the empty tree
printf 'tree %s\ncommit %s\n' "$other" "$(git -C "$clone" rev-parse HEAD)" >"$OKAVEL_FRESH_ROOT_LOGS/passed.txt"
passed && fail "a pass recorded for another tree is taken for this one"
printf 'tree %s\ncommit %s\n' "$(git -C "$clone" rev-parse 'HEAD^{tree}')" "$(git -C "$clone" rev-parse HEAD)" \
    >"$OKAVEL_FRESH_ROOT_LOGS/passed.txt"
passed || fail "the pass recorded for this tree is not seen"
echo "ok      a full release needs a recorded fresh-root pass of this tree, not of another"
