#!/usr/bin/python3
"""Reads CHANGELOG.md, the one record of what changed for users, and writes what is made
from it.

usage: tools/changelog.py debian CHANGELOG.md "NAME <ADDRESS>" [OUT]   the Debian package's changelog
       tools/changelog.py notes CHANGELOG.md VERSION [OUT]            that release's notes (Markdown)
       tools/changelog.py newest CHANGELOG.md                         the newest release's version
Without OUT the text goes to standard output.

CHANGELOG.md holds, after its introduction, one section per release, newest first:

    ## 0.2.0 (3 March 2027)

    - One change a line or more, continued lines indented by two spaces.

Anything else in a section is refused, naming its line, as are versions that do not go
down or dates that go up from one section to the next: what is made from the file must
not quietly lose a part of it. The Debian changelog's entries are the same items as plain
text, each dated at noon UTC on its release's day.
"""
import datetime
import email.utils
import re
import sys
import textwrap

HEADING = re.compile(r"^## (\d+(?:\.\d+)*) \((\d{1,2} [A-Z][a-z]+ \d{4})\)$")
MONTHS = ["January", "February", "March", "April", "May", "June", "July", "August", "September", "October", "November",
          "December"]


class Release:
    def __init__(self, version, date, line):
        self.version, self.date, self.line, self.items = version, date, line, []


def fail(path, number, message):
    raise SystemExit(f"{path}:{number}: {message}")


def parse_date(path, number, text):
    day, month, year = text.split()
    if month not in MONTHS:
        fail(path, number, f"{month} is not a month (write the date as 3 March 2027)")
    try:
        return datetime.date(int(year), MONTHS.index(month) + 1, int(day))
    except ValueError:
        fail(path, number, f"{text} is no date")


def read(path):
    with open(path, encoding="utf-8") as f:
        lines = f.read().splitlines()
    releases = []
    for number, line in enumerate(lines, 1):
        heading = HEADING.match(line)
        if heading:
            releases.append(Release(heading.group(1), parse_date(path, number, heading.group(2)), number))
        elif line.startswith("##"):
            fail(path, number, "a release's heading is ## VERSION (DAY MONTH YEAR), as ## 0.2.0 (3 March 2027)")
        elif not releases or not line.strip():
            continue
        elif line.startswith("- "):
            releases[-1].items.append(line[2:].strip())
        elif line.startswith("  ") and releases[-1].items:
            releases[-1].items[-1] += " " + line.strip()
        else:
            fail(path, number, "a release's section holds only items: lines starting \"- \", continued indented by two spaces")
    if not releases:
        raise SystemExit(f"{path}: no release in it (## VERSION (DAY MONTH YEAR))")
    for newer, older in zip(releases, releases[1:]):
        if tuple(map(int, newer.version.split("."))) <= tuple(map(int, older.version.split("."))):
            fail(path, newer.line, f"{newer.version} comes before {older.version} but is not newer: newest first")
        if newer.date < older.date:
            fail(path, newer.line, f"{newer.version} is dated before {older.version}")
    for release in releases:
        if not release.items:
            fail(path, release.line, f"{release.version} lists no change")
    return releases


def plain(text):
    """Markdown's marks taken out, for a reader of plain text."""
    text = re.sub(r"\[([^\]]+)\]\([^)]*\)", r"\1", text)
    return text.replace("`", "").replace("**", "").replace("*", "")


def debian(releases, maintainer):
    entries = []
    for release in releases:
        items = "\n".join(textwrap.fill(plain(item), width=78, initial_indent="  * ", subsequent_indent="    ",
                                        break_on_hyphens=False) for item in release.items)
        noon = datetime.datetime.combine(release.date, datetime.time(12), datetime.timezone.utc)
        entries.append(f"okavel ({release.version}) unstable; urgency=medium\n\n{items}\n\n"
                       f" -- {maintainer}  {email.utils.format_datetime(noon)}\n")
    return "\n".join(entries)


def notes(releases, version):
    release = next((r for r in releases if r.version == version), None)
    if release is None:
        raise SystemExit(f"CHANGELOG.md has no section for {version}: add one (## {version} (DAY MONTH YEAR)) first")
    date = f"{release.date.day} {MONTHS[release.date.month - 1]} {release.date.year}"
    items = "\n".join("- " + textwrap.fill(item, width=92, subsequent_indent="  ", break_on_hyphens=False) for item in release.items)
    return f"# Okavel {version}\n\nReleased {date}.\n\n{items}\n"


def write(text, out):
    if out is None:
        sys.stdout.write(text)
    else:
        with open(out, "w", encoding="utf-8") as f:
            f.write(text)


def main():
    arguments = sys.argv[1:]
    out = arguments[3] if len(arguments) == 4 else None
    if len(arguments) in (3, 4) and arguments[0] == "debian":
        if not re.fullmatch(r"[^<>]+ <[^<>\s]+@[^<>\s]+>", arguments[2]):
            raise SystemExit(f"changelog.py: {arguments[2]!r} is not NAME <ADDRESS>")
        write(debian(read(arguments[1]), arguments[2]), out)
    elif len(arguments) in (3, 4) and arguments[0] == "notes":
        write(notes(read(arguments[1]), arguments[2]), out)
    elif len(arguments) == 2 and arguments[0] == "newest":
        print(read(arguments[1])[0].version)
    else:
        raise SystemExit(__doc__)


if __name__ == "__main__":
    main()
