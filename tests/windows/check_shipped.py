#!/usr/bin/env python3
"""Checks the Windows binaries in the zip for users (tools/build-windows.sh), read as Windows
reads them: the VST3 module and the app are stripped (no COFF symbol table, no debug
sections), both carry a version resource naming the product, the company and VERSION, in
its numbers and its texts, and the app carries an icon group whose every image is there,
from 16 px to 256 px; and the zip holds the preset library as preset text, the user guide
as a page with every picture it shows, and the changelog.

Usage: check_shipped.py ZIP VERSION COMPANY
"""
import re
import struct
import sys
import zipfile

RT_ICON, RT_GROUP_ICON, RT_VERSION = 3, 14, 16
failures = []


def fail(message):
    failures.append(message)
    print("FAIL:", message)


class PE:
    def __init__(self, name, data):
        self.name, self.data = name, data
        if data[:2] != b"MZ":
            raise ValueError(f"{name} is not a Windows binary")
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        if data[pe:pe + 4] != b"PE\0\0":
            raise ValueError(f"{name} has no PE header")
        coff = pe + 4
        (_, sections, _, self.symbol_table, self.symbols, optional_size, _) = struct.unpack_from("<HHIIIHH", data, coff)
        optional = coff + 20
        if struct.unpack_from("<H", data, optional)[0] != 0x20B:
            raise ValueError(f"{name} is not a 64-bit (PE32+) binary")
        # The third data directory is the resources'; PE32+ directories start 112 bytes in.
        self.resource_rva, self.resource_size = struct.unpack_from("<II", data, optional + 112 + 2 * 8)
        self.sections = []
        for i in range(sections):
            at = optional + optional_size + 40 * i
            raw_name, vsize, vaddr, rawsize, rawptr = struct.unpack_from("<8sIIII", data, at)
            self.sections.append((raw_name.rstrip(b"\0").decode("latin-1"), vaddr, max(vsize, rawsize), rawptr))

    def offset(self, rva):
        for _, vaddr, size, rawptr in self.sections:
            if vaddr <= rva < vaddr + size:
                return rva - vaddr + rawptr
        raise ValueError(f"{self.name}: address {rva:#x} lies in no section")

    def resources(self):
        """{type id: {name id: data of the first language}} from the resource tree."""
        if not self.resource_rva:
            return {}
        base = self.offset(self.resource_rva)

        def entries(directory):
            named, ids = struct.unpack_from("<HH", self.data, base + directory + 12)
            for i in range(named + ids):
                ident, target = struct.unpack_from("<II", self.data, base + directory + 16 + 8 * i)
                yield ident, target

        found = {}
        for type_id, type_dir in entries(0):
            for name_id, name_dir in entries(type_dir & 0x7FFFFFFF):
                for _, leaf in entries(name_dir & 0x7FFFFFFF):
                    rva, size = struct.unpack_from("<II", self.data, base + leaf)
                    at = self.offset(rva)
                    found.setdefault(type_id, {}).setdefault(name_id, self.data[at:at + size])
        return found


def version_resource(data):
    """(the fixed block's file and product versions, {string name: value})."""
    strings, fixed = {}, None

    def block(at, end):
        nonlocal fixed
        length, value_length, kind = struct.unpack_from("<HHH", data, at)
        stop = at + length
        key_at = at + 6
        key_end = key_at
        while data[key_end:key_end + 2] != b"\0\0":
            key_end += 2
        key = data[key_at:key_end].decode("utf-16-le")
        value_at = (key_end + 2 + 3) & ~3
        if key == "VS_VERSION_INFO" and value_length >= 52:
            signature, _, fms, fls, pms, pls = struct.unpack_from("<6I", data, value_at)
            if signature == 0xFEEF04BD:
                fixed = ((fms >> 16, fms & 0xFFFF, fls >> 16, fls & 0xFFFF), (pms >> 16, pms & 0xFFFF, pls >> 16, pls & 0xFFFF))
        if kind == 1 and value_length:
            # A text value runs to its terminating zero (writers disagree on whether its
            # length counts characters or bytes) and has no children.
            strings[key] = data[value_at:stop].decode("utf-16-le", errors="replace").split("\0")[0]
            return stop
        children = value_at + value_length
        children = (children + 3) & ~3
        while children < min(stop, end):
            children = (block(children, stop) + 3) & ~3
        return stop

    block(0, len(data))
    return fixed, strings


def check_stripped(pe):
    if pe.symbol_table or pe.symbols:
        fail(f"{pe.name} has a symbol table ({pe.symbols} symbols)")
    # Section names longer than eight characters (DWARF's .debug_*) are written "/offset"
    # into the symbol table's strings.
    extra = [name for name, *_ in pe.sections if name.startswith("/") or name.startswith(".debug")]
    if extra:
        fail(f"{pe.name} has debug sections: {' '.join(extra)}")


def check_version(pe, resources, version, company):
    found = resources.get(RT_VERSION)
    if not found:
        fail(f"{pe.name} has no version resource")
        return
    fixed, strings = version_resource(next(iter(found.values())))
    numbers = tuple(int(n) for n in version.split(".")) + (0,) * (4 - len(version.split(".")))
    if fixed != (numbers, numbers):
        fail(f"{pe.name}: the version resource's numbers are {fixed}, not {numbers}")
    expected = {"FileVersion": version, "ProductVersion": version, "ProductName": "Okavel", "CompanyName": company}
    for key, value in expected.items():
        if strings.get(key) != value:
            fail(f"{pe.name}: {key} is {strings.get(key)!r}, not {value!r}")
    if not strings.get("FileDescription"):
        fail(f"{pe.name} has no FileDescription")
    print(f"{pe.name}: version {'.'.join(map(str, fixed[0])) if fixed else None},", ", ".join(f"{k}={v!r}" for k, v in sorted(strings.items())))


def check_icon(pe, resources):
    groups = resources.get(RT_GROUP_ICON)
    if not groups:
        fail(f"{pe.name} has no icon group")
        return
    group = next(iter(groups.values()))
    _, kind, count = struct.unpack_from("<HHH", group, 0)
    sizes = []
    for i in range(count):
        width, _, _, _, _, _, size, ident = struct.unpack_from("<BBBBHHIH", group, 6 + 14 * i)
        sizes.append(width or 256)
        image = resources.get(RT_ICON, {}).get(ident)
        if image is None or len(image) != size:
            fail(f"{pe.name}: the icon group's {width or 256} px image (resource {ident}) is missing or cut")
    if kind != 1 or not {16, 32, 48, 256} <= set(sizes):
        fail(f"{pe.name}: the icon group holds {sorted(sizes)} px, not 16, 32, 48 and 256")
    print(f"{pe.name}: icon group of {sorted(sizes)} px")


def check_guide(archive, top):
    names = set(archive.namelist())
    page = f"{top}/Guide/guide.html"
    if page not in names:
        fail(f"the zip has no {page}")
        return
    shown = set(re.findall(r'<img [^>]*src="([^"]+)"', archive.read(page).decode("utf-8")))
    shipped = {name[len(f"{top}/Guide/"):] for name in names if name.startswith(f"{top}/Guide/images/") and not name.endswith("/")}
    whole = True
    if not shown or shown != shipped:
        fail(f"{page} shows {sorted(shown)} but the zip has {sorted(shipped)} beside it")
        whole = False
    if f"{top}/CHANGELOG.txt" not in names:
        fail(f"the zip has no {top}/CHANGELOG.txt")
        whole = False
    if whole:
        print(f"{page} with its {len(shipped)} pictures, and CHANGELOG.txt")


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    path, version, company = sys.argv[1:]
    top = f"Okavel-{version}-windows-x64"
    binaries = {"app": f"{top}/Okavel.exe", "vst3": f"{top}/Okavel.vst3/Contents/x86_64-win/Okavel.vst3"}
    try:
        archive = zipfile.ZipFile(path)
    except FileNotFoundError:
        sys.exit(f"no {path}: make it with tools/build-windows.sh")
    with archive:
        presets = [name for name in archive.namelist() if name.startswith(f"{top}/Presets/") and name.endswith(".txt")]
        if not presets:
            fail("the zip has no presets")
        for name in presets:
            if not archive.read(name).decode().strip().startswith("3,"):
                fail(f"{name} is not preset text")
            # And each as a VST3 preset, named as menus name it ("tight-kick" is "Tight kick").
            label = name.rsplit("/", 1)[1][:-4].replace("-", " ")
            vstpreset = f"{top}/VST3 Presets/{company}/Okavel/{label[:1].upper() + label[1:]}.vstpreset"
            try:
                if archive.read(vstpreset)[:4] != b"VST3":
                    fail(f"{vstpreset} is not a VST3 preset")
            except KeyError:
                fail(f"the zip has no {vstpreset}")
        check_guide(archive, top)
        for kind, member in binaries.items():
            try:
                pe = PE(member, archive.read(member))
            except KeyError:
                fail(f"the zip has no {member}")
                continue
            resources = pe.resources()
            check_stripped(pe)
            check_version(pe, resources, version, company)
            if kind == "app":
                check_icon(pe, resources)
    if failures:
        sys.exit(f"{len(failures)} check(s) failed")


if __name__ == "__main__":
    main()
