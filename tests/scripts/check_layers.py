#!/usr/bin/env python3
"""Fails when a folder of the board includes one it may not (ARCHITECTURE.md).

Each folder may include the folders listed for it, and nothing else of the
tree; tests/, bench/ and tools/ may include anything. Files outside the
platform's own places (a qt/, win32/ or linux/ folder, or a name ending in
_qt, _win32, _posix or _linux) include no Qt or Win32 header.

Usage: check_layers.py [REPO]   (default: the repository this file is in)
Prints one line per breach and exits 1 when there is any.
"""

import os
import re
import sys

# folder -> the folders its files may include (besides its own).
MAY_INCLUDE = {
    "engine": set(),                    # the engine library knows nothing of the board
    "platform": set(),                  # the operating system, nothing of the board
    "assets": set(),
    "hotkeys": {"platform"},
    "settings": {"platform", "engine"},  # engine: its public header only
    "audio": {"settings", "platform", "engine", "assets"},
    "ui": {"assets", "platform"},       # never audio/: the window knows no sound
    "app": {"ui", "audio", "hotkeys", "settings", "platform", "assets", "engine"},
}
SOURCES = (".h", ".hpp", ".c", ".cpp")
PLATFORM_PLACES = re.compile(r"(^|/)(qt|win32|linux)/|_(qt|win32|posix|linux)\.[a-z]+$")
QUOTED = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
ANGLED = re.compile(r"^\s*#\s*include\s+<([^>]+)>", re.M)
WIN32_HEADERS = {
    "windows.h", "windowsx.h", "winuser.h", "winbase.h", "commctrl.h", "commdlg.h", "objbase.h",
    "shellapi.h", "shlobj.h", "shlwapi.h", "knownfolders.h", "mmsystem.h", "wincodec.h",
    "uxtheme.h", "dwmapi.h", "winnls.h", "combaseapi.h", "oleauto.h",
}


def is_toolkit_header(name):
    base = name.split("/")[0]
    return (re.match(r"Q[A-Za-z]", base) is not None or base.startswith("Qt")
            or name.lower() in WIN32_HEADERS)


def breaches(repo):
    found = []
    for folder, allowed in MAY_INCLUDE.items():
        for root, _, names in os.walk(os.path.join(repo, folder)):
            for name in names:
                if not name.endswith(SOURCES):
                    continue
                path = os.path.join(root, name)
                rel = os.path.relpath(path, repo).replace(os.sep, "/")
                with open(path, encoding="utf-8", errors="replace") as f:
                    text = f.read()
                for included in QUOTED.findall(text):
                    top = included.split("/")[0]
                    if "/" in included and top in MAY_INCLUDE and top != folder \
                            and top not in allowed:
                        found.append("%s: includes %s (%s/ may not include %s/)"
                                     % (rel, included, folder, top))
                if not PLATFORM_PLACES.search(rel):
                    for included in ANGLED.findall(text):
                        if is_toolkit_header(included):
                            found.append("%s: includes <%s> outside a qt/, win32/ or linux/ place"
                                         % (rel, included))
    return found


def main(argv):
    repo = argv[1] if len(argv) > 1 else os.path.dirname(os.path.dirname(os.path.dirname(
        os.path.abspath(__file__))))
    found = breaches(repo)
    for line in found:
        print(line)
    if not found:
        print("layers: every include is allowed")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
