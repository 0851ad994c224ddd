#!/usr/bin/env python3
"""Writes the AppStream metainfo file: the template with its @RELEASES@ line replaced by one
<release> per entry of the Debian changelog (version and date), newest first, so the
release list never disagrees with the package's own history.

Usage: make_metainfo.py TEMPLATE CHANGELOG OUT
"""
import email.utils
import re
import sys


def releases(changelog):
    entries, version = [], None
    for line in changelog.splitlines():
        header = re.match(r"^\S+ \(([^)]+)\) ", line)
        if header:
            version = header.group(1)
        trailer = re.match(r"^ -- .+>  (.+)$", line)
        if trailer and version:
            date = email.utils.parsedate_to_datetime(trailer.group(1)).date().isoformat()
            entries.append(f'    <release version="{version}" date="{date}"/>')
            version = None
    if not entries:
        sys.exit("make_metainfo.py: the changelog has no complete entry")
    return "\n".join(entries)


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    template, changelog, target = sys.argv[1:]
    with open(template, encoding="utf-8") as f:
        text = f.read()
    with open(changelog, encoding="utf-8") as f:
        text = text.replace("@RELEASES@", releases(f.read()))
    with open(target, "w", encoding="utf-8") as f:
        f.write(text)


if __name__ == "__main__":
    main()
