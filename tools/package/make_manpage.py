#!/usr/bin/env python3
"""Writes a manual page in roff from a small source text.

The source text:
  first line          NAME(SECTION) - what it is
  "# HEADING"         starts a section
  ": TERM"            starts a tagged paragraph; the lines after it are its text
  "    text"          (four spaces) a verbatim line, as for an example command
  "@options"          the options of the program given with --options-of: the lines of
                      its --help output that start with "  -", each with the lines indented
                      under it, as tagged paragraphs (one source for the help and the page)
  other lines         running text; a blank line ends a paragraph
In running text and terms, *word* is bold and _word_ is italic.

Usage: make_manpage.py SOURCE VERSION OUT [--options-of PROGRAM]
"""
import re
import subprocess
import sys


def escape(text, literal=False):
    """roff text: backslashes escaped, a leading dot or quote guarded, and every hyphen of an
    option (a word that starts with one) or of a literal line typed as ASCII minus, so that
    it can be copied into a shell; hyphens inside words stay hyphens."""
    text = text.replace("\\", "\\e")
    if literal:
        text = text.replace("-", "\\-")
    else:
        text = re.sub(r"(?<![A-Za-z0-9\\])-[^\s,;)]*", lambda m: m.group(0).replace("-", "\\-"), text)
    text = re.sub(r"\*([^*]+)\*", r"\\fB\1\\fR", text)
    text = re.sub(r"(?<![A-Za-z0-9])_([^_]+)_(?![A-Za-z0-9])", r"\\fI\1\\fR", text)
    if text.startswith((".", "'")):
        text = "\\&" + text
    return text


def helpoptions(program):
    """[(term, text)] from the program's --help: "  -x ARG   what it does" and its continuation
    lines; the rest of the help (usage, file names) the page says in its own words."""
    out = subprocess.run([program, "--help"], check=True, capture_output=True, text=True).stdout
    items = []
    for line in out.splitlines():
        match = re.match(r"^  (-\S+(?: \S+)*?)(?:\s{2,}(.*))?$", line)
        if match:
            items.append([match.group(1), match.group(2) or ""])
        elif items and line.startswith("   ") and line.strip():
            items[-1][1] += " " + line.strip()
    if not items:
        sys.exit(f"make_manpage.py: {program} --help lists no options")
    return items


def render(source, version, program):
    lines = source.splitlines()
    match = re.match(r"^(\S+)\((\d)\) - (.+)$", lines[0])
    if not match:
        sys.exit("make_manpage.py: the first line must read NAME(SECTION) - what it is")
    name, section, summary = match.groups()
    out = [f'.TH {name.upper()} {section} "" "Okavel {version}" "Okavel"',
           ".SH NAME", f"{escape(name)} \\- {escape(summary)}"]
    verbatim = False
    for line in lines[1:]:
        if verbatim and not line.startswith("    "):
            out += [".fi", ".RE"]
            verbatim = False
        if line.startswith(("# ", ": ")) and out[-1] == ".PP":
            out.pop()  # a section or a tagged paragraph starts a paragraph of its own
        if line.startswith("# "):
            out.append(".SH " + line[2:].strip().upper())
        elif line.startswith(": "):
            out += [".TP", escape(line[2:].strip())]
        elif line.strip() == "@options":
            if program is None:
                sys.exit("make_manpage.py: @options needs --options-of PROGRAM")
            for term, text in helpoptions(program):
                out += [".TP", "\\fB" + escape(term) + "\\fR", escape(text)]
        elif line.startswith("    "):
            if not verbatim:
                out += [".RS", ".nf"]
                verbatim = True
            out.append(escape(line[4:], literal=True))
        elif not line.strip():
            if out[-1] not in (".PP", ".TP") and not out[-1].startswith(".SH"):
                out.append(".PP")
        else:
            out.append(escape(line.strip()))
    if verbatim:
        out += [".fi", ".RE"]
    while out[-1] == ".PP":
        out.pop()
    return "\n".join(out) + "\n"


def main():
    args = sys.argv[1:]
    program = None
    if "--options-of" in args:
        i = args.index("--options-of")
        program = args[i + 1]
        del args[i:i + 2]
    if len(args) != 3:
        sys.exit(__doc__)
    source, version, target = args
    with open(source, encoding="utf-8") as f:
        page = render(f.read(), version, program)
    with open(target, "w", encoding="utf-8") as f:
        f.write(page)


if __name__ == "__main__":
    main()
