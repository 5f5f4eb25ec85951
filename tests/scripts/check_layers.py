#!/usr/bin/env python3
"""Fails when a file of the board includes what its folder may not (ARCHITECTURE.md).

Every include, quoted or angled, plain or relative, is resolved as the
compiler would: a quoted name first beside the including file, then every
name against the include folders the CMake files set (the tree's root,
engine/include, ...) and the headers the build generates. A name that
resolves to a file of the tree belongs to that file's folder, which the
including folder must be allowed to include. A name that resolves to no file
of the tree is a system header: the C and C++ standard library is allowed
everywhere; any other must be on the including folder's list, and appears only
in a platform's own place (a qt/, win32/ or linux/ folder, or a file named
*_qt, *_win32, *_posix or *_linux), unless it belongs to a library the folder
is built on on every platform (its portable base). A top-level folder with sources that the
table does not know fails, so that a new folder joins the table on purpose.

Usage: check_layers.py [REPO]   (default: the repository this file is in)
Prints one line per breach and exits 1 when there is any.
"""

import os
import re
import sys

ANYTHING = None  # tests/, bench/ and tools/ may include anything of the tree

# Folder -> the parts of the tree its files may include (besides their own
# folder). "engine/include" is the engine's public header; the rest of engine/
# is its own and only engine/, tests/, bench/ and tools/ reach it.
MAY_INCLUDE = {
    "engine": set(),    # the engine library knows nothing of the board
    "platform": set(),  # the operating system, nothing of the board
    "assets": set(),
    "hotkeys": {"platform"},
    "settings": {"platform", "engine/include"},
    "audio": {"settings", "platform", "assets", "engine/include"},
    "ui": {"assets", "platform"},  # never audio/: the window knows no sound
    "remote": {"platform", "assets"},  # knows no board: RemoteBoard's adapter lives in app/
    "app": {"ui", "audio", "hotkeys", "settings", "platform", "assets", "engine/include", "remote"},
    "tests": ANYTHING,
    "bench": ANYTHING,
    "tools": ANYTHING,
}

# The neutral C and C++ standard library: allowed in every file.
STANDARD_HEADERS = set("""
    algorithm any array atomic barrier bit bitset charconv chrono codecvt compare complex
    concepts condition_variable coroutine deque exception execution expected filesystem
    format forward_list fstream functional future initializer_list iomanip ios iosfwd
    iostream istream iterator latch limits list locale map memory memory_resource mutex new
    numbers numeric optional ostream queue random ranges ratio regex scoped_allocator
    semaphore set shared_mutex source_location span sstream stack stdexcept stop_token
    streambuf string string_view syncstream system_error thread tuple type_traits typeindex
    typeinfo unordered_map unordered_set utility valarray variant vector version
    cassert cctype cerrno cfenv cfloat cinttypes climits clocale cmath csetjmp csignal
    cstdarg cstddef cstdint cstdio cstdlib cstring ctime cuchar cwchar cwctype
    assert.h ctype.h errno.h fenv.h float.h inttypes.h limits.h locale.h math.h setjmp.h
    signal.h stdarg.h stdbool.h stddef.h stdint.h stdio.h stdlib.h string.h time.h uchar.h
    wchar.h wctype.h
""".split())

# Folder -> the other system headers it may use: a name, a folder of names
# ("X11/"), or "Qt" for Qt's headers. They appear only in the platform's own
# places.
QT = "Qt"
SYSTEM_HEADERS = {
    "engine": {"windows.h"},  # the engine DLL's start in a Windows process
    "platform": {
        "dlfcn.h", "fcntl.h", "poll.h", "unistd.h", "sys/",      # POSIX
        "windows.h", "knownfolders.h", "shlobj.h",                # Win32
    },
    "assets": set(),
    "hotkeys": {
        QT, "X11/", "linux/input.h", "linux/input-event-codes.h",  # X11, evdev, the portal
        "dirent.h", "fcntl.h", "unistd.h", "sys/",
        "windows.h", "mmsystem.h",
    },
    "settings": {"windows.h"},
    "audio": {"pulse/"},  # the virtual microphone's sound server
    "ui": {
        QT, "png.h", "jpeglib.h",
        "windows.h", "commctrl.h", "shellapi.h", "mmsystem.h", "objidl.h", "shlwapi.h",
        "gdiplus.h",
    },
    "remote": {
        "arpa/", "netinet/", "net/", "ifaddrs.h", "fcntl.h", "unistd.h", "sys/",  # POSIX
        "windows.h", "winsock2.h", "ws2tcpip.h", "iphlpapi.h", "bcrypt.h",       # Win32
    },
    "app": {
        QT, "X11/", "xcb/", "fcntl.h", "unistd.h",
        "windows.h", "commctrl.h", "objbase.h", "io.h",
    },
}
# Folder -> the libraries it is built on on every platform: their headers are
# its portable base, allowed in any of its files (the engine's SDL2 and
# libmpg123, the remote's server and QR code).
PORTABLE_HEADERS = {
    "engine": {"SDL.h", "mpg123.h", "syn123.h", "sys/types.h"},
    "remote": {"civetweb.h", "qrencode.h"},
}

# Breaches today's tree still has, each to be fixed in its own branch: the lead
# removes a line once its fix is merged (an entry that no longer matches fails,
# so the list cannot go stale). (file, included name) -> why it waits. None today.
EXCEPTIONS = {}

SOURCES = (".h", ".hpp", ".c", ".cc", ".cpp", ".S")
PLATFORM_PLACES = re.compile(r"(^|/)(qt|win32|linux)/|_(qt|win32|posix|linux)\.[A-Za-z]+$")
INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*([<"])([^>"]+)[>"]', re.M)
SOURCE_VARS = r"\$\{(?:PROJECT_SOURCE_DIR|CMAKE_SOURCE_DIR|CMAKE_CURRENT_SOURCE_DIR)\}"
INCLUDE_DIRS = re.compile(r"target_include_directories\s*\(([^)]*)\)")
SOURCE_DIR = re.compile(r"(" + SOURCE_VARS + r")(/[^\s)\"]*)?")
# sb_embed_blobs(<target> <header> ...) generates <header> (cmake/Embed.cmake).
EMBEDDED_HEADER = re.compile(r"sb_embed_blobs\s*\(\s*\S+\s+(\S+)")


def source_files(repo):
    """Every C/C++ source of the tree: hidden folders and build trees left out."""
    for root, dirs, names in os.walk(repo):
        dirs[:] = sorted(d for d in dirs if not d.startswith(".") and not is_build_tree(
            os.path.join(root, d)))
        for name in sorted(names):
            if name.endswith(SOURCES):
                yield os.path.relpath(os.path.join(root, name), repo).replace(os.sep, "/")


def is_build_tree(path):
    return (os.path.exists(os.path.join(path, "CMakeCache.txt"))
            or os.path.isdir(os.path.join(path, "CMakeFiles")))


def cmake_files(repo):
    for root, dirs, names in os.walk(repo):
        dirs[:] = [d for d in dirs if not d.startswith(".") and not is_build_tree(
            os.path.join(root, d))]
        for name in names:
            if name == "CMakeLists.txt" or name.endswith(".cmake"):
                path = os.path.join(root, name)
                with open(path, encoding="utf-8", errors="replace") as f:
                    text = re.sub(r"(?m)^[ \t]*#.*$", "", f.read())  # comments
                yield os.path.relpath(root, repo).replace(os.sep, "/"), text


def build_facts(repo):
    """The include folders the CMake files set, and the headers the build generates.

    Returns (roots, generated): roots are tree-relative folders ("" for the
    root), generated maps an include name to the folder whose CMake file makes it.
    """
    roots, generated = [""], {}
    for folder, text in cmake_files(repo):
        for args in INCLUDE_DIRS.findall(text):
            for var, sub in SOURCE_DIR.findall(args):
                base = folder if "CURRENT" in var else ""
                root = os.path.normpath(os.path.join(base, (sub or "").lstrip("/")))
                root = "" if root == "." else root.replace(os.sep, "/")
                if root not in roots:
                    roots.append(root)
        for header in EMBEDDED_HEADER.findall(text):
            generated[header] = folder
    return roots, generated


def part_of(rel):
    """The part of the tree a file belongs to: its top folder, or engine/include."""
    if rel.startswith("engine/include/"):
        return "engine/include"
    return rel.split("/")[0] if "/" in rel else ""


def resolve(repo, rel, quote, name, roots, generated):
    """The tree file an include names (a generated one by where the build makes it),
    or None for a system header."""
    candidates = []
    if quote == '"':
        candidates.append(os.path.join(os.path.dirname(rel), name))
    candidates += [os.path.join(root, name) for root in roots]
    for candidate in candidates:
        candidate = os.path.normpath(candidate).replace(os.sep, "/")
        if not candidate.startswith("../") and os.path.isfile(os.path.join(repo, candidate)):
            return candidate
    if name in generated:
        return generated[name] + "/" + os.path.basename(name)
    stem = os.path.splitext(os.path.basename(rel))[0]
    if name == stem + ".moc":  # AUTOMOC's output for the file that includes it
        return rel
    return None


def system_header_allowed(name, allowed):
    for entry in allowed:
        if entry == QT:
            if re.match(r"Q[A-Z]|Qt", name):
                return True
        elif name == entry or (entry.endswith("/") and name.startswith(entry)):
            return True
    return False


def breach(folder, target):
    """Why a production file of folder may not include target (a tree file), or None."""
    to = part_of(target)
    if target.split("/")[0] == folder:
        return None
    if to in MAY_INCLUDE[folder]:
        return None
    if to == "engine":
        return "%s is the engine's own: only engine/, tests/, bench/ and tools/ include it" % target
    if target.startswith("tests/"):
        return "production code never includes the tests' code"
    return "%s/ may not include %s/" % (folder, to or target)


def check_file(repo, rel, roots, generated, exceptions, used_exceptions):
    folder = rel.split("/")[0] if "/" in rel else ""
    if folder not in MAY_INCLUDE:
        if folder == "":
            return ["%s: a source at the top of the tree, in no folder of the layer table" % rel]
        return ["%s: %s/ is not in the layer table (ARCHITECTURE.md, check_layers.py)"
                % (rel, folder)]
    if MAY_INCLUDE[folder] is ANYTHING:
        return []
    with open(os.path.join(repo, rel), encoding="utf-8", errors="replace") as f:
        text = f.read()
    found = []
    for match in INCLUDE.finditer(text):
        quote, name = match.group(1), match.group(2).strip()
        line = text.count("\n", 0, match.start()) + 1
        shown = '"%s"' % name if quote == '"' else "<%s>" % name
        where = "%s:%d: includes %s" % (rel, line, shown)
        target = resolve(repo, rel, quote, name, roots, generated)
        if target is not None:
            why = breach(folder, target)
            if why:
                found.append("%s (%s): %s" % (where, target, why))
            continue
        if name in STANDARD_HEADERS:
            continue
        why = None
        portable = PORTABLE_HEADERS.get(folder, set())
        if not system_header_allowed(name, SYSTEM_HEADERS.get(folder, set()) | portable):
            why = ("names no file of the tree, and is no system header %s/ may use"
                   % folder)
        elif not system_header_allowed(name, portable) and not PLATFORM_PLACES.search(rel):
            why = ("a system header outside a qt/, win32/ or linux/ folder or a *_qt, "
                   "*_win32, *_posix, *_linux file")
        if why and (rel, name) in exceptions:
            used_exceptions.add((rel, name))
            continue
        if why:
            found.append("%s: %s" % (where, why))
    return found


def breaches(repo, exceptions=None):
    exceptions = EXCEPTIONS if exceptions is None else exceptions
    roots, generated = build_facts(repo)
    found, used = [], set()
    for rel in source_files(repo):
        found += check_file(repo, rel, roots, generated, exceptions, used)
    for rel, name in sorted(set(exceptions) - used):
        found.append("%s: the exception for <%s> no longer matches: remove it from "
                     "check_layers.py" % (rel, name))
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
