#!/usr/bin/env python3
"""check_manifest.py EXE...: the manifest linked into each Windows program
names the program's own processor. Windows resolves the common controls'
processorArchitecture="*" from the program's identity, and an identity of
another processor ends every start with a side-by-side error (Wine takes the
running process instead, so only the file shows it). Reads the PE headers and
the resource tree itself (no tools needed); exits non-zero naming each
mismatch."""
import struct
import sys
import xml.etree.ElementTree as ET

# The PE header's machine field and the manifest's name for it.
MACHINES = {0x014C: "x86", 0x8664: "amd64", 0xAA64: "arm64"}
RT_MANIFEST = 24
RESOURCE_DIRECTORY = 2
ASSEMBLY = "{urn:schemas-microsoft-com:asm.v1}"


class PeError(Exception):
    pass


def read_pe(data):
    """The machine, the sections (rva, size, file offset) and the resource
    directory's RVA."""
    if data[:2] != b"MZ":
        raise PeError("no MZ header")
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if data[pe:pe + 4] != b"PE\0\0":
        raise PeError("no PE signature")
    machine, count, _, _, _, optional_size, _ = struct.unpack_from("<HHIIIHH", data, pe + 4)
    optional = pe + 24
    magic = struct.unpack_from("<H", data, optional)[0]
    directories = optional + {0x10B: 96, 0x20B: 112}.get(magic, -1)
    if directories < optional:
        raise PeError("unknown optional header 0x%x" % magic)
    resource_rva = struct.unpack_from("<II", data, directories + 8 * RESOURCE_DIRECTORY)[0]
    sections = []
    table = optional + optional_size
    for i in range(count):
        virtual_size, rva, raw_size, raw_offset = struct.unpack_from("<IIII", data, table + 40 * i + 8)
        sections.append((rva, max(virtual_size, raw_size), raw_offset))
    return machine, sections, resource_rva


def offset_of(sections, rva):
    for start, size, raw in sections:
        if start <= rva < start + size:
            return raw + rva - start
    raise PeError("address 0x%x is in no section" % rva)


def manifests(data):
    """Every RT_MANIFEST resource's bytes, by (id, language)."""
    machine, sections, resource_rva = read_pe(data)
    if resource_rva == 0:
        return machine, {}
    base = offset_of(sections, resource_rva)

    def entries(at):
        named, numbered = struct.unpack_from("<HH", data, at + 12)
        for i in range(named + numbered):
            name, target = struct.unpack_from("<II", data, at + 16 + 8 * i)
            yield name, target & 0x7FFFFFFF, bool(target & 0x80000000)

    found = {}
    for kind, types, is_dir in entries(base):
        if kind != RT_MANIFEST or not is_dir:
            continue
        for ident, languages, _ in entries(base + types):
            for language, leaf, _ in entries(base + languages):
                rva, size = struct.unpack_from("<II", data, base + leaf)
                start = offset_of(sections, rva)
                found[(ident, language)] = data[start:start + size]
    return machine, found


def check(path):
    with open(path, "rb") as f:
        data = f.read()
    machine, found = manifests(data)
    own = MACHINES.get(machine)
    if own is None:
        return ["%s: unknown machine 0x%04x" % (path, machine)]
    if not any(ident == 1 for ident, _ in found):  # the one a process starts with
        return ["%s: no manifest of id 1" % path]
    problems = []
    for (ident, language), text in sorted(found.items()):
        root = ET.fromstring(text)
        identity = root.find(ASSEMBLY + "assemblyIdentity")
        named = identity.get("processorArchitecture") if identity is not None else None
        print("%s: machine %s, manifest %d/%d names %s" % (path, own, ident, language, named))
        if named != own:
            problems.append("%s: the manifest names processorArchitecture=%r, the file is for %s"
                            % (path, named, own))
    return problems


def main():
    if len(sys.argv) < 2:
        print("usage: check_manifest.py EXE...", file=sys.stderr)
        return 2
    problems = []
    for path in sys.argv[1:]:
        try:
            problems += check(path)
        except (OSError, PeError, ET.ParseError, struct.error) as e:
            problems.append("%s: %s" % (path, e))
    for p in problems:
        print("check_manifest: %s" % p, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
