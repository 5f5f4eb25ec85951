#!/usr/bin/env python3
"""check_dll.py [--program] [--allow NAME]... FILE [MACHINE [OBJDUMP]]: a
Windows file of the board as the system loads it, read with OBJDUMP -p
(default i686-w64-mingw32-objdump).

The engine DLL (the default): a DLL for MACHINE (objdump's name: i386, the
default, for the 32-bit x86 program; x86-64) whose export table holds
exactly the eight engine functions by plain name (no "@bytes" of __stdcall).
The program (--program): a file for MACHINE.

Either way its import table names only DLLs that the system loads from its
own folder whatever lies beside the program: the KnownDLLs of every Windows
from 7 on, and for the program the common controls, which its manifest binds
side by side. Any other DLL (winmm.dll, gdiplus.dll on Windows 7) is found in
the program's folder first, so a file of that name planted there would run
inside the board: such a DLL is bound at run time from the system folder, or
named with --allow by a caller that says why it is safe. Exits non-zero with
the differences."""
import argparse
import re
import subprocess
import sys

EXPORTS = {
    "BASS_GetDeviceInfo", "BASS_Init", "BASS_Free", "BASS_StreamCreateFile",
    "BASS_ChannelPlay", "BASS_ChannelSetAttribute", "BASS_ChannelStop", "BASS_StreamFree",
}
# The KnownDLLs that Windows 7 and every later Windows list (lower case):
# the loader takes them from the system folder only. ntdll.dll is mapped
# into every process before any search.
KNOWN_DLLS = {
    "advapi32.dll", "clbcatq.dll", "comdlg32.dll", "gdi32.dll", "imagehlp.dll", "imm32.dll",
    "kernel32.dll", "msctf.dll", "msvcrt.dll", "normaliz.dll", "nsi.dll", "ole32.dll",
    "oleaut32.dll", "psapi.dll", "rpcrt4.dll", "sechost.dll", "setupapi.dll", "shell32.dll",
    "shlwapi.dll", "user32.dll", "wldap32.dll", "ws2_32.dll", "ntdll.dll",
}
# Bound through the program's manifest (common controls 6, side by side).
SIDE_BY_SIDE = {"comctl32.dll"}


def tables(dll, objdump):
    run = subprocess.run([objdump, "-p", dll], capture_output=True, text=True)
    if run.returncode != 0:  # e.g. "file format not recognized" for a 64-bit DLL
        return run.stderr.strip() or "unreadable", set(), set()
    out = run.stdout
    machine = re.search(r"file format pei-(\S+)", out)
    imports = {m.lower() for m in re.findall(r"^\s*DLL Name: (\S+)", out, re.M)}
    # The export name table: "[   0] +base[   1] 0000 BASS_ChannelPlay".
    section = out.split("[Ordinal/Name Pointer] Table", 1)
    exports = set()
    if len(section) == 2:
        for line in section[1].splitlines()[1:]:
            m = re.match(r"^\s*\[\s*\d+\]\s+(?:\+base\[\s*\d+\]\s+[0-9a-f]+\s+)?(\S+)$", line)
            if not m:
                break
            exports.add(m.group(1))
    return machine.group(1) if machine else None, exports, imports


def main():
    parser = argparse.ArgumentParser(add_help=False)
    parser.add_argument("--program", action="store_true")
    parser.add_argument("--allow", action="append", default=[])
    parser.add_argument("file")
    parser.add_argument("machine", nargs="?", default="i386")
    parser.add_argument("objdump", nargs="?", default="i686-w64-mingw32-objdump")
    try:
        args = parser.parse_args()
    except SystemExit:
        print("usage: check_dll.py [--program] [--allow NAME]... FILE [MACHINE [OBJDUMP]]",
              file=sys.stderr)
        return 2
    machine, exports, imports = tables(args.file, args.objdump)
    problems = []
    if machine != args.machine:
        problems.append("machine %s, not %s" % (machine, args.machine))
    if not args.program and exports != EXPORTS:
        problems.append("exports: missing %s, extra %s" % (sorted(EXPORTS - exports),
                                                          sorted(exports - EXPORTS)))
    loaded_safely = KNOWN_DLLS | {name.lower() for name in args.allow}
    if args.program:
        loaded_safely |= SIDE_BY_SIDE
    searched = sorted(imports - loaded_safely)
    if searched:
        problems.append("imports DLLs that Windows looks for beside the program first: %s"
                        % searched)
    if not imports:
        problems.append("no import table found")
    for p in problems:
        print("check_dll: %s" % p, file=sys.stderr)
    print("machine %s; exports %s; imports %s" % (machine, " ".join(sorted(exports)) or "none",
                                                   " ".join(sorted(imports))))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
