#!/usr/bin/env bash
# CHANGELOG.md and what is made from it agree: the Debian changelog tools/changelog.py writes
# is one dpkg reads whole, with CHANGELOG.md's releases, dates and words, the newest being
# VERSION, in lines lintian accepts; the release notes hold the same items; and files that
# would lose or garble a part of it are refused, naming the line.
# Usage: changelog.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
tool=$source_dir/tools/changelog.py
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
fail() { echo "FAILED  $*"; status=1; }
maker="Dovetail Audio <support@okavel.audio>"

/usr/bin/python3 "$tool" debian "$source_dir/CHANGELOG.md" "$maker" "$work/changelog"
dpkg-parsechangelog -l "$work/changelog" --all -S Version >"$work/versions" 2>"$work/errors" ||
    fail "dpkg-parsechangelog: $(cat "$work/errors")"
[ ! -s "$work/errors" ] && echo "ok      dpkg-parsechangelog reads the Debian changelog without a warning" ||
    fail "dpkg-parsechangelog warns: $(cat "$work/errors")"
newest=$(dpkg-parsechangelog -l "$work/changelog" -S Version)
version=$(tr -d '[:space:]' <"$source_dir/VERSION")
[ "$newest" = "$version" ] && echo "ok      its newest entry is VERSION, $version" ||
    fail "the newest entry is $newest, VERSION says $version"
long=$(awk 'length > 80' "$work/changelog")
[ -z "$long" ] || fail "lines longer than 80 characters: $long"

# agree CHANGELOG: its releases, dates and items are those of the Debian changelog and the
# release notes made from it.
agree() {
    /usr/bin/python3 "$tool" debian "$1" "$maker" "$work/agree"
    /usr/bin/python3 - "$1" "$work/agree" "$tool" <<'PY' || status=1
import email.utils, re, subprocess, sys
markdown, debian, tool = sys.argv[1:]
sections = re.findall(r"^## (\S+) \((.+)\)$", open(markdown).read(), re.M)
entries = re.findall(r"^okavel \((\S+)\) ", open(debian).read(), re.M)
dates = [email.utils.parsedate_to_datetime(d).strftime("%-d %B %Y")
         for d in re.findall(r"^ -- .+>  (.+)$", open(debian).read(), re.M)]
failed = False
if [v for v, _ in sections] != entries or [d for _, d in sections] != dates:
    print(f"FAILED  releases {sections} in CHANGELOG.md, {list(zip(entries, dates))} in the Debian changelog")
    failed = True
def words(text):
    """The words a reader of plain text gets: no marks, a link its text."""
    return re.sub(r"[`*]", "", re.sub(r"\[([^]]+)\]\([^)]*\)", r"\1", " ".join(text.split())))
source = open(markdown).read()
for version, _ in sections:
    section = source.split(f"## {version} (", 1)[1].split("\n## ", 1)[0].split("\n", 1)[1]
    entry = open(debian).read().split(f"okavel ({version}) ", 1)[1].split("\n -- ", 1)[0].split("\n", 1)[1]
    items = [words(i) for i in re.split(r"^- ", section, flags=re.M)[1:]]
    debian_items = [words(i) for i in re.split(r"^  \* ", entry, flags=re.M)[1:]]
    notes = subprocess.run([sys.executable, tool, "notes", markdown, version], check=True, capture_output=True, text=True).stdout
    note_items = [words(i) for i in re.split(r"^- ", notes, flags=re.M)[1:]]
    if items != debian_items:
        print(f"FAILED  {version}: the Debian entry's items differ from CHANGELOG.md's:\n  {items}\n  {debian_items}")
        failed = True
    if [words(i.replace("`", "")) for i in items] != [words(i) for i in note_items]:
        print(f"FAILED  {version}: the release notes' items differ from CHANGELOG.md's")
        failed = True
if not failed:
    print(f"ok      {markdown.rsplit('/', 1)[-1]}: {len(sections)} release(s), their dates and every item alike "
          "in the Debian changelog and the release notes")
sys.exit(1 if failed else 0)
PY
}
agree "$source_dir/CHANGELOG.md"
cat >"$work/two.md" <<'MD'
# What changed

## 0.2.0 (3 March 2027)

- `okavel-render --tail` renders the **whole** ring-out, as the
  [guide](docs/guide.md) says.
- Another change.

## 0.1.0 (17 December 2026)

- The first release.
MD
agree "$work/two.md"

# Each case: what CHANGELOG.md holds after its introduction, and what the refusal must say.
good_item='- A change.'
cases=(
    "a heading without a date|## 0.2.0|heading is ## VERSION"
    "a month misspelt|## 0.2.0 (3 Marhc 2027)\n$good_item|Marhc is not a month"
    "a day that is none|## 0.2.0 (31 April 2027)\n$good_item|is no date"
    "a paragraph instead of items|## 0.2.0 (3 March 2027)\nSome words.|holds only items"
    "an item continued without indent|## 0.2.0 (3 March 2027)\n- A change\nthat goes on.|holds only items"
    "a release listing nothing|## 0.2.0 (3 March 2027)\n\n## 0.1.0 (1 March 2027)\n$good_item|lists no change"
    "an older release first|## 0.1.0 (1 March 2027)\n$good_item\n## 0.2.0 (3 March 2027)\n$good_item|is not newer"
    "a newer release dated earlier|## 0.2.0 (1 March 2027)\n$good_item\n## 0.1.0 (3 March 2027)\n$good_item|is dated before"
    "no release at all|Only an introduction.|no release in it"
)
for case in "${cases[@]}"; do
    IFS='|' read -r what body expected <<<"$case"
    printf '# What changed\n\nIntroduction.\n\n%b\n' "$body" >"$work/bad.md"
    code=0
    output=$(/usr/bin/python3 "$tool" debian "$work/bad.md" "$maker" 2>&1) || code=$?
    if [ $code -ne 0 ] && grep -qF "$expected" <<<"$output"; then
        echo "ok      refuses $what: $output"
    else
        fail "$what (exit $code): $output"
    fi
done
exit $status
