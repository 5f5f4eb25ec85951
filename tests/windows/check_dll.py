#!/usr/bin/env python3
"""check_dll.py DLL [MACHINE [OBJDUMP]]: the engine DLL as the board binds it
on Windows. It is a DLL for MACHINE (objdump's name: i386, the default, for
the 32-bit x86 program; x86-64), its export table holds exactly the eight
engine functions by plain name (no "@bytes" of __stdcall), and its import
table names only DLLs that every Windows system has (the C and C++ runtimes
and the libraries it was built from are linked in), read with OBJDUMP -p
(default i686-w64-mingw32-objdump). Exits non-zero with the differences."""
import re
import subprocess
import sys

EXPORTS = {
    "BASS_GetDeviceInfo", "BASS_Init", "BASS_Free", "BASS_StreamCreateFile",
    "BASS_ChannelPlay", "BASS_ChannelSetAttribute", "BASS_ChannelStop", "BASS_StreamFree",
}
# DLLs that ship with Windows (lower case). msvcrt.dll is the system's own C
# runtime, which MinGW-w64 programs use.
SYSTEM_DLLS = {
    "kernel32.dll", "user32.dll", "gdi32.dll", "advapi32.dll", "shell32.dll", "ole32.dll",
    "oleaut32.dll", "imm32.dll", "setupapi.dll", "shlwapi.dll", "version.dll", "winmm.dll",
    "msvcrt.dll", "ws2_32.dll", "cfgmgr32.dll", "dinput8.dll", "hid.dll", "dxgi.dll",
    "avrt.dll", "ntdll.dll", "bcrypt.dll", "combase.dll",
}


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
    if not 2 <= len(sys.argv) <= 4:
        print("usage: check_dll.py DLL [MACHINE [OBJDUMP]]", file=sys.stderr)
        return 2
    expected = sys.argv[2] if len(sys.argv) > 2 else "i386"
    objdump = sys.argv[3] if len(sys.argv) > 3 else "i686-w64-mingw32-objdump"
    machine, exports, imports = tables(sys.argv[1], objdump)
    problems = []
    if machine != expected:
        problems.append("machine %s, not %s" % (machine, expected))
    if exports != EXPORTS:
        problems.append("exports: missing %s, extra %s" % (sorted(EXPORTS - exports),
                                                          sorted(exports - EXPORTS)))
    foreign = sorted(imports - SYSTEM_DLLS)
    if foreign:
        problems.append("imports DLLs that are not part of Windows: %s" % foreign)
    if not imports:
        problems.append("no import table found")
    for p in problems:
        print("check_dll: %s" % p, file=sys.stderr)
    print("machine %s; exports %s; imports %s" % (machine, " ".join(sorted(exports)),
                                                   " ".join(sorted(imports))))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
