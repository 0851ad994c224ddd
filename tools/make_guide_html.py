#!/usr/bin/python3
"""Writes the user guide as one HTML page with its pictures, for the Debian package and the
Windows zip: OUTDIR/guide.html and OUTDIR/images/, the pictures the guide shows.

usage: tools/make_guide_html.py GUIDE.md OUTDIR

The headings get the ids GitHub gives them, so the guide's own links (#the-controls) work
in the page as they do on the project's site. It stops, naming them, on a link to a heading
the guide does not have and on a picture that is not there: what ships is whole.
"""
import html
import os
import re
import shutil
import sys

import markdown

STYLE = """body { max-width: 52em; margin: 2em auto; padding: 0 1em; font: 16px/1.5 sans-serif; color: #1d1f23; }
img { max-width: 100%; }
table { border-collapse: collapse; }
th, td { border: 1px solid #c8ccd4; padding: 0.2em 0.6em; }
code, pre { background: #f1f2f4; font-size: 90%; }
pre { padding: 0.6em; overflow-x: auto; }"""


def github_id(text):
    """A heading's id as GitHub makes it: lower case, punctuation dropped, each space a hyphen."""
    return re.sub(r"[^\w\- ]", "", text.strip().lower()).replace(" ", "-")


def convert(source):
    ids = []

    def slugify(value, separator):
        identifier = github_id(html.unescape(value))
        ids.append(identifier)
        return identifier

    body = markdown.markdown(source, extensions=["tables", "fenced_code", "toc"],
                             extension_configs={"toc": {"slugify": slugify}})
    return body, ids


def main():
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    guide, outdir = sys.argv[1:]
    with open(guide, encoding="utf-8") as f:
        source = f.read()
    body, ids = convert(source)
    problems = []
    for target in sorted(set(re.findall(r'href="#([^"]*)"', body))):
        if target not in ids:
            problems.append(f"a link to #{target}, which is no heading")
    pictures = sorted(set(re.findall(r'<img [^>]*src="([^"]+)"', body)))
    folder = os.path.dirname(os.path.abspath(guide))
    for picture in pictures:
        if os.path.isabs(picture) or ".." in picture.split("/") or ":" in picture:
            problems.append(f"the picture {picture}, which is not in the guide's own folder")
        elif not os.path.isfile(os.path.join(folder, picture)):
            problems.append(f"the picture {picture}, which is not there")
    if problems:
        raise SystemExit(f"make_guide_html.py: {guide} has " + "; ".join(problems))

    title = re.search(r"<h1[^>]*>(.*?)</h1>", body)
    page = (f'<!DOCTYPE html>\n<html lang="en">\n<head>\n<meta charset="utf-8">\n'
            f'<title>{title.group(1) if title else "Okavel"}</title>\n<style>\n{STYLE}\n</style>\n</head>\n'
            f"<body>\n{body}\n</body>\n</html>\n")
    os.makedirs(outdir, exist_ok=True)
    shutil.rmtree(os.path.join(outdir, "images"), ignore_errors=True)
    for picture in pictures:
        target = os.path.join(outdir, picture)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        shutil.copyfile(os.path.join(folder, picture), target)
    with open(os.path.join(outdir, "guide.html"), "w", encoding="utf-8") as f:
        f.write(page)
    print(os.path.join(outdir, "guide.html"))


if __name__ == "__main__":
    main()
