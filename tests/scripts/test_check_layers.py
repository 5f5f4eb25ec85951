#!/usr/bin/env python3
"""The layer check over small trees: each include it must refuse, and a clean tree.

Every case adds one file to the same clean tree (which passes on its own) and
expects the check to name that file.
"""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_layers  # noqa: E402

# A board in miniature: a header per folder, the engine's public and private
# sides, a test double, a generated header, and the platform places.
CLEAN = {
    "engine/CMakeLists.txt":
        "target_include_directories(sb_engine_headers INTERFACE\n"
        "  ${CMAKE_CURRENT_SOURCE_DIR}/include)\n",
    "engine/include/engine/engine_exports.h": "#include <stdint.h>\n",
    "engine/src/mixer.h": '#include "engine/engine_exports.h"\n#include <SDL.h>\n',
    "engine/src/mixer.cpp": '#include "mixer.h"\n#include <vector>\n',
    "engine/src/dll_main_win32.cpp": "#include <windows.h>\n#include <SDL.h>\n",
    "platform/platform.h": "#include <string>\n",
    "platform/platform_posix.cpp": '#include "platform/platform.h"\n#include <unistd.h>\n',
    "settings/settings.h": '#include "platform/platform.h"\n#include "engine/engine_exports.h"\n',
    "assets/asset_blob.h": "#include <cstdint>\n",
    "assets/CMakeLists.txt": "sb_embed_blobs(sb_blobs assets/embedded_blobs.h a a.png)\n",
    "audio/playback.h": '#include "settings/settings.h"\n#include "assets/embedded_blobs.h"\n',
    "audio/virtual_mic/linux/server.cpp": "#include <pulse/simple.h>\n",
    "hotkeys/hotkeys.h": '#include "platform/platform.h"\n',
    "hotkeys/linux/x11_sampler.cpp": '#include <X11/Xlib.h>\n#include "../hotkeys.h"\n',
    "hotkeys/linux/portal_sampler.cpp": "#include <QTimer>\n#include \"portal_sampler.moc\"\n",
    "ui/form.h": "#include <assets/asset_blob.h>\n#include <functional>\n",
    "remote/qr_code_qrencode.cpp": "#include <qrencode.h>\n",
    "remote/win32/random_source_win32.cpp": "#include <windows.h>\n#include <bcrypt.h>\n",
    "ui/qt/form_qt.cpp": '#include "ui/form.h"\n#include <QWidget>\n',
    "app/board.cpp":
        '#include "audio/playback.h"\n#include "ui/form.h"\n#include "hotkeys/hotkeys.h"\n',
    "tests/support/fake_platform.h": '#include "platform/platform.h"\n',
    "tests/unit/board_test.cpp":
        '#include "tests/support/fake_platform.h"\n#include "engine/src/mixer.h"\n'
        "#include <gtest/gtest.h>\n",
    "bench/mixer_bench.cpp": '#include "engine/src/mixer.h"\n',
}

# (the breach, the file added to the clean tree, its text)
MISSES = [
    ("<audio/...> in angle brackets from ui/", "ui/meter.cpp", "#include <audio/playback.h>\n"),
    ('"../../settings/..." relative from hotkeys/', "hotkeys/linux/keys_linux.cpp",
     '#include "../../settings/settings.h"\n'),
    ("<X11/Xlib.h> in a neutral file", "hotkeys/key_names.cpp", "#include <X11/Xlib.h>\n"),
    ("<windows.h> in a neutral engine file", "engine/src/stream.cpp", "#include <windows.h>\n"),
    ("<ifaddrs.h> in a neutral file of a folder with a portable base",
     "remote/local_addresses.cpp", "#include <ifaddrs.h>\n"),
    ("<pulse/pulseaudio.h> in a neutral file", "audio/virtual_mic/server_pulse.cpp",
     "#include <pulse/pulseaudio.h>\n"),
    ('"tests/support/..." from production code', "audio/playback.cpp",
     '#include "tests/support/fake_platform.h"\n'),
    ('"engine/src/..." from outside the engine', "audio/mixer_user.cpp",
     '#include "engine/src/mixer.h"\n'),
    ('"engine/src/..." from app/, which may include everything else', "app/start.cpp",
     '#include "engine/src/mixer.h"\n'),
    ("a source in a new top-level folder", "plugins/echo.cpp", '#include "platform/platform.h"\n'),
    ("a toolkit header its folder has no use for", "settings/qt/settings_qt.cpp",
     "#include <QWidget>\n"),
    ("a header that names nothing, not generated", "ui/slideshow.cpp",
     '#include "assets/missing_blobs.h"\n'),
]


def write_tree(root, files):
    for rel, text in files.items():
        path = os.path.join(root, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)


class CheckLayersTest(unittest.TestCase):
    def breaches(self, extra):
        with tempfile.TemporaryDirectory() as root:
            write_tree(root, dict(CLEAN, **extra))
            return check_layers.breaches(root, exceptions={})

    def test_the_clean_tree_passes(self):
        self.assertEqual(self.breaches({}), [])

    def test_each_miss_fails(self):
        for what, rel, text in MISSES:
            with self.subTest(what):
                found = self.breaches({rel: text})
                self.assertEqual(len(found), 1, found)
                self.assertTrue(found[0].startswith(rel + ":"), found)

    def test_a_build_tree_inside_the_source_is_not_read(self):
        found = self.breaches({"build/CMakeCache.txt": "",
                               "build/gen/weird.cpp": "#include <X11/Xlib.h>\n"})
        self.assertEqual(found, [])

    def test_an_exception_lets_one_include_pass_and_fails_once_unused(self):
        rel, text = "audio/virtual_mic/server_pulse.cpp", "#include <pulse/pulseaudio.h>\n"
        exception = {(rel, "pulse/pulseaudio.h"): "moves into linux/"}
        with tempfile.TemporaryDirectory() as root:
            write_tree(root, dict(CLEAN, **{rel: text}))
            self.assertEqual(check_layers.breaches(root, exceptions=exception), [])
            os.remove(os.path.join(root, rel))
            stale = check_layers.breaches(root, exceptions=exception)
        self.assertEqual(len(stale), 1, stale)
        self.assertIn("no longer matches", stale[0])


if __name__ == "__main__":
    unittest.main()
