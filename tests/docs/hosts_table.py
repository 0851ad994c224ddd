#!/usr/bin/python3
"""The guide's table of the hosts the tests prove says what the tests and the machine say:
each row names tests that exist (a name ending in * stands for the tests it begins), its
Debian package is one tools/install-deps.sh installs, and its version is that package's,
as dpkg has it installed (Wine's only where it is installed, as the Windows checks run only
there). The rows tried by hand are not checked here: no test runs them.

usage: hosts_table.py BUILD_DIR SOURCE_DIR
  The tests are those ctest lists in BUILD_DIR, and the Windows checks, which are defined
  in tests/windows/CMakeLists.txt and run in the Windows build's own folder.
"""
import json
import os
import re
import subprocess
import sys

SECTION = "## Hosts Okavel is tested in"


def proved_rows(guide):
    """The first table under the section: {column name: cell} for each row."""
    text = guide.split(SECTION + "\n", 1)
    if len(text) != 2:
        raise SystemExit(f"the guide has no section \"{SECTION}\"")
    lines = [line for line in text[1].split("\n## ", 1)[0].splitlines()]
    start = next(i for i, line in enumerate(lines) if line.startswith("|"))
    table = []
    for line in lines[start:]:
        if not line.startswith("|"):
            break
        table.append([cell.strip() for cell in line.strip().strip("|").split("|")])
    header, rows = table[0], table[2:]
    return [dict(zip(header, row)) for row in rows]


def test_names(build, source_dir):
    listing = subprocess.run(["ctest", "--show-only=json-v1"], cwd=build, check=True, capture_output=True, text=True).stdout
    names = {test["name"] for test in json.loads(listing)["tests"]}
    with open(os.path.join(source_dir, "tests", "windows", "CMakeLists.txt"), encoding="utf-8") as f:
        names |= set(re.findall(r"add_test\(NAME (\S+)", f.read()))
    return names


def upstream(version):
    """The upstream part of a Debian version: 1:7.3.0+ds0-1 is 7.3.0, 8.0~repack-4 is 8.0."""
    version = version.split(":", 1)[-1].rsplit("-", 1)[0]
    return re.split(r"[+~]", version)[0]


def main():
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    build, source_dir = sys.argv[1:]
    with open(os.path.join(source_dir, "docs", "guide.md"), encoding="utf-8") as f:
        rows = proved_rows(f.read())
    with open(os.path.join(source_dir, "tools", "install-deps.sh"), encoding="utf-8") as f:
        installed_by_us = set(re.findall(r"[a-z0-9][a-z0-9+.-]+", f.read()))
    names = test_names(build, source_dir)
    if any(name.endswith("_NOT_BUILT") for name in names):
        print("note: some test programs are not built, and their tests not listed: build them first")
    failed = 0

    def fail(message):
        nonlocal failed
        print(f"FAILED  {message}")
        failed += 1

    for row in rows:
        host, package, version = row["host"], row["Debian package"], row["version"]
        cited = re.findall(r"`([^`]+)`", row["checked by (ctest)"])
        if not cited:
            fail(f"{host}: names no test")
        for name in cited:
            found = [n for n in names if n.startswith(name[:-1])] if name.endswith("*") else [n for n in names if n == name]
            if not found:
                fail(f"{host}: no test {name}")
        if package not in installed_by_us:
            fail(f"{host}: tools/install-deps.sh does not install {package}")
        query = subprocess.run(["dpkg-query", "-W", "-f", "${Version}", package], capture_output=True, text=True)
        if query.returncode != 0:
            if all(name.startswith("windows.") for name in cited):
                # As tools/test.sh, which runs the Windows checks only where Wine is installed.
                print(f"note    {host}: {package} is not installed here, so neither its version nor the "
                      f"Windows checks ran (bash tools/install-deps.sh --windows installs it)")
            else:
                fail(f"{host}: {package} is not installed")
            continue
        have = upstream(query.stdout)
        if have != version and not have.startswith(version + "."):
            fail(f"{host}: the guide says version {version}, {package} is {have} ({query.stdout})")
        else:
            print(f"ok      {host}: {package} {have}, tests {', '.join(cited)}")
    if not rows:
        fail("the table lists no host")
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
