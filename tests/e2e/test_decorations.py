#!/usr/bin/env python3
"""Decorations and links on the real window: the banner between its two
lines, the slideshow's rings, the gallery zoom, and the addresses the web
buttons and the chat badge hand to the desktop."""
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

# Places in the window's client area (the tab control lies at 0, 5).
BANNER_FRAME = (114, 462, 212, 24)          # 外形框1
SLIDESHOW = (1, 128, 394, 100)              # 图片框4 .. 图片框6
TAB_HEADER = {3: (273, 15), 4: (357, 15)}   # between the grey bars over the headers
SITE_BUTTON_3 = (361, 474)
SITE_BUTTON_2 = (365, 201)
BADGE = (358, 423)                          # 透明标签5 over 图片框8
BOX_11, BOX_7, BOX_12 = (300, 87), (50, 87), (220, 186)
UNDER_ZOOMED_11 = (152, 40, 50, 85)         # part of 图片框10 that a zoomed 图片框11 covers
SITE_BUTTON_2_AREA = (340, 176, 50, 50)
WINDOW_SURFACE = (398, 470)                 # right of 超级按钮3, no control there


def links_config():
    with open(os.path.join(SOURCE, "assets", "links_config.h"), encoding="utf-8") as f:
        text = f.read()
    return {name: value for name, value in re.findall(r'constexpr char (\w+)\[\] = "([^"]*)";', text)}


def capture(win):
    """The window's picture at 8 bits a channel (the harness's pixels() reads
    only 8-bit PPM, and this ImageMagick writes 16 bits unless told)."""
    data = subprocess.run(["import", "-window", str(win.id), "-depth", "8", "ppm:-"],
                          env=win.env.env, capture_output=True, timeout=30, check=True).stdout
    return harness.Image.from_ppm(data)


def crop(image, region):
    x, y, w, h = region
    return b"".join(image.data[((y + r) * image.width + x) * 3:((y + r) * image.width + x + w) * 3]
                    for r in range(h))


def stable_region(win, region, differs_from=(), timeout=15, what="a steady picture"):
    """The region's pixels once two captures in a row agree (and, if given,
    differ from every picture in differs_from)."""
    last = [None]

    def steady():
        now = crop(capture(win), region)
        same, last[0] = now == last[0], now
        return now if same and now not in differs_from else None
    return harness.wait_until(steady, timeout, what, 0.05)


def show_page(win, page, region):
    """Clicks the page's header and returns the region once the page shows:
    the click returns before the window has drawn the new page."""
    before = crop(capture(win), region)
    win.click(*TAB_HEADER[page])
    return stable_region(win, region, differs_from=(before,), what="page %d to show" % page)


def has_dark_text(pixels):
    return any(max(pixels[i:i + 3]) < 90 for i in range(0, len(pixels), 3))


class DecorationsTest(harness.E2ETestCase):
    def start_board(self, **kwargs):
        prog = self.start_program(**kwargs)
        win = prog.wait_window()
        win.wait_viewable()
        return prog, win

    def test_banner_alternates_between_its_two_lines(self):
        _, win = self.start_board()
        # Steady pictures of the frame in the order they come; the banner
        # rests between runs, so two rest positions take turns: X, Y, X.
        states = [stable_region(win, BANNER_FRAME)]

        def back_where_it_was():
            states.append(stable_region(win, BANNER_FRAME, differs_from=(states[-1],),
                                        what="the banner to move"))
            return len(states) >= 3 and states[-1] == states[-3]
        harness.wait_until(back_where_it_was, 40, "the banner to slide to its other line and back")
        self.assertTrue(has_dark_text(states[-3]))
        self.assertTrue(has_dark_text(states[-2]))

    def test_slideshow_cycles_through_seven_pictures(self):
        _, win = self.start_board()
        seen = [show_page(win, 3, SLIDESHOW)]
        while True:
            now = stable_region(win, SLIDESHOW, differs_from=(seen[-1],), timeout=20,
                                what="the slideshow's next pictures")
            if now == seen[0]:
                break
            self.assertNotIn(now, seen, "a picture came back before the ring was through")
            seen.append(now)
            self.assertLessEqual(len(seen), 7)
        self.assertEqual(len(seen), 7)

    def test_gallery_zoom_covers_neighbour_and_restores(self):
        _, win = self.start_board()
        box10 = show_page(win, 4, UNDER_ZOOMED_11)
        button = stable_region(win, SITE_BUTTON_2_AREA)

        win.mouse_move(*BOX_11)
        stable_region(win, UNDER_ZOOMED_11, differs_from=(box10,),
                      what="图片框11 to grow over 图片框10")
        win.mouse_move(*BOX_7)
        harness.wait_until(lambda: crop(capture(win), UNDER_ZOOMED_11) == box10, 10,
                           "图片框11 to shrink back")

        win.mouse_move(*BOX_12)
        stable_region(win, SITE_BUTTON_2_AREA, differs_from=(button,),
                      what="图片框12 to grow over 超级按钮2")
        win.mouse_move(*WINDOW_SURFACE)
        harness.wait_until(lambda: crop(capture(win), SITE_BUTTON_2_AREA) == button, 10,
                           "图片框12 to shrink back on the window's surface")

    def test_web_buttons_and_badge_hand_their_addresses_over(self):
        # A recorder that notes its process id: the program starts one
        # handler per address, in order, and they may write in any order.
        folder = self.env.new_folder("url-recorder")
        log = os.path.join(folder, "opened.txt")
        with open(os.path.join(folder, "xdg-open"), "w") as f:
            f.write('#!/bin/sh\nprintf \'%%s %%s\\n\' "$$" "$1" >> "%s"\n' % log)
        os.chmod(os.path.join(folder, "xdg-open"), 0o755)

        def opened():
            try:
                with open(log, encoding="utf-8") as f:
                    rows = [line.rstrip("\n").split(" ", 1) for line in f]
            except FileNotFoundError:
                return []
            return [url for _, url in sorted(rows, key=lambda r: int(r[0]))]

        def wait_count(n):
            harness.wait_until(lambda: len(opened()) >= n, 15, "%d addresses opened" % n)

        cfg = links_config()
        temporary = self.env.new_folder("tmp")
        prog, win = self.start_board(extra_env={
            "PATH": folder + os.pathsep + self.env.env["PATH"], "BROWSER": "",
            "TMPDIR": temporary})
        win.click(*SITE_BUTTON_3)
        wait_count(2)
        win.click(*TAB_HEADER[4])
        win.click(*SITE_BUTTON_2)   # with its click sound
        wait_count(4)
        win.click(*BADGE)
        wait_count(5)
        # The right button opens nothing: the next addresses are the web
        # button's, clicked after it.
        win.click(*BADGE, button=3)
        win.click(*SITE_BUTTON_3)
        wait_count(7)

        urls = opened()
        web = [cfg["kPortalStartUrl"], cfg["kDownloadPageUrl"]]
        self.assertEqual(urls[:4], web + web)
        # Exactly as written: "Message" keeps its capital.
        self.assertEqual(urls[4], cfg["kChatLink"])
        self.assertEqual(urls[5:], web)
        # The click of 超级按钮2 plays from memory: nothing in the temporary
        # folder while the program runs, so nothing is left however it ends.
        self.assertEqual(os.listdir(temporary), [])
        win.close()
        self.assertEqual(prog.wait_exit(), 0, prog.stderr())
        self.assertEqual(os.listdir(temporary), [])


if __name__ == "__main__":
    harness.main()
