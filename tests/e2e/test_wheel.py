#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The real program in a real (virtual) X window, driven as an operator would.

Run one group with:
    WHEEL_BINARY=build/app/luckywheel WHEEL_GEOMETRY=build/tests/support/wheelgeometry \
        python3 test_wheel.py StartupTest
When $WHEEL_E2E_ARTIFACTS names a folder, each test leaves its last
screenshot (PPM) and the program's output there; ctest sets it to
tests/e2e/artifacts in the build folder.
"""

import hashlib
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import fixtures  # noqa: E402
from wheelgeometry import (SECTOR_COLOURS, LABEL_COLOUR, WheelGeometry, close,  # noqa: E402
                           colour_name, hue_saturation_value, luminance, rotate)
from xharness import App, Image, XServer, stop_process, wait_until  # noqa: E402
import soundtrace  # noqa: E402
import xorgdummy  # noqa: E402

BINARY = os.environ.get("WHEEL_BINARY", "")
# What the tests of the screen kept awake and of the sounds ask the X server
# and the session bus with (tests/support): the Linux build's only, and there
# always (a build without them fails the tests that need them, rather than
# skipping them unseen).
XSESSIONTOOL = os.environ.get("WHEEL_XSESSIONTOOL", "")
SCREENSAVER_SERVICE = os.environ.get("WHEEL_SCREENSAVER_SERVICE", "")
LINUX_TOOLS_ONLY = "the X session tool and the stand-in desktop service are the Linux build's"
# Draws the winner's card a test expects (tests/support/cardtool).
CARDTOOL = os.environ.get("WHEEL_CARDTOOL", "")
CONTACT_NUMBER = os.environ.get("WHEEL_CONTACT_NUMBER", "")
# A python3 with openpyxl, which writes the list's workbook and reads the
# exported one: a second program's .xlsx, not the program's own.
OPENPYXL_PYTHON = os.environ.get("WHEEL_OPENPYXL_PYTHON", "")
PRODUCT_TITLE = "Zorvani转盘抽奖工具(图文版) BY Kelmaro QQ:" + CONTACT_NUMBER
ARTIFACTS = os.environ.get("WHEEL_E2E_ARTIFACTS", "")
# The Windows build under Wine (tests/windows/run.py) takes the program's place.
UNDER_WINE = bool(os.environ.get("WHEEL_E2E_UNDER_WINE"))

# The wheel's right-click menu, entry by entry from the top, as the keyboard
# takes them (the screens follow at its end).
MENU = {"抽奖规则": 1, "抽奖记录": 2, "参与名单": 3, "声音": 4, "中奖展示": 5, "启动时全屏": 6}

# Window coordinates of the two buttons' middles.
START_BUTTON = (44, 17)
SETTINGS_BUTTON = (30, 44)
# Without a window manager every window opens at the screen's top-left corner
# (the settings window) or in its middle (the message box); the main window is
# moved below the one and beside the other so that screenshots see it whole.
MAIN_WINDOW_PLACE = (0, 420)
FORM_SIZE = (480, 336)
SAVE_BUTTON = (398 + 75 // 2, 308 + 26 // 2)

FIRST_FRAME_TIMEOUT = 10.0  # s; start-up of Qt with fonts on a loaded CI machine
# Waits, not measures: how soon the program answers is for bench/. Seen in
# tens of milliseconds, allowed seconds, so that a loaded machine meets them.
REACTION_TIMEOUT = 5.0      # s; a spin begun or the X saver let go after a click, a key or a show
REDRAW_TIMEOUT = 10.0       # s; a picture or a name drawn anew after a save or a resize
SPIN_TIMEOUT = 12.0         # s; a spin lasts 6.2 to 8.2 s
# The shortest spin, 80 steps on the slow-down schedule, takes 6.18 s and load
# only lengthens it; the margin covers the time between the click and its
# timing. Steps that never slowed down would end a spin within 2.7 s.
SHORTEST_SPIN = 5.5         # s
LARGE_PICTURES_TIMEOUT = 60.0  # s; eight 4096 x 4096 WebP decodes on a loaded machine
STILL_FOR = 1.0             # s without change that counts as stopped (the last step takes 0.32 s)


def colour_at(shot, points, expected, tolerance=fixtures.COLOUR_TOLERANCE):
    return all(close(shot.median(x, y, 1), expected, tolerance) for x, y in points)


def fixture_at(shot, geometry, angle):
    """Index of the fixture picture seen whole at angle, or None."""
    points = geometry.picture_points(angle)
    for k, (_, rgb, _) in enumerate(fixtures.PICTURES):
        if colour_at(shot, points, rgb):
            return k
    return None


def fixtures_around(shot, geometry):
    return [fixture_at(shot, geometry, 45 * j) for j in range(8)]


def disc_signature(shot, geometry):
    """The disc and its labels, leaving out the ring of lights, which never stops."""
    return hashlib.sha1(bytes(v for x, y in geometry.disc_grid() for v in shot.pixel(x, y))).digest()


def label_pixels_at_top(shot, geometry):
    """How many pixels of the top prize's name band show the label colour."""
    left, top, width, height = geometry.name_band
    band = [shot.pixel(*geometry.to_window(x, y))
            for x in range(left, left + width) for y in range(top, top + height)]
    return sum(1 for p in band if close(p, LABEL_COLOUR, 40))


def names_signature(shot, geometry):
    """The name bands of the prizes at the top, the right, the bottom and the left."""
    left, top, width, height = geometry.name_band
    band = [(x, y) for x in range(left, left + width) for y in range(top, top + height)]
    pixels = []
    for angle in (0, 90, 180, 270):
        for x, y in band:
            wx, wy = geometry.to_window(*rotate(x, y, angle))
            pixels.extend(shot.pixel(round(wx), round(wy)))
    return hashlib.sha1(bytes(pixels)).digest()


def ring_signature(shot, geometry):
    return hashlib.sha1(bytes(v for x, y in geometry.ring_band_points() for v in shot.pixel(x, y))).digest()


class WheelTestCase(unittest.TestCase):
    def setUp(self):
        if not BINARY or not os.access(BINARY, os.X_OK):
            self.fail(f"WHEEL_BINARY must name the built program, got {BINARY!r}")
        tmp = tempfile.TemporaryDirectory(prefix="wheel-e2e-")
        self.addCleanup(tmp.cleanup)
        self.tmp = tmp.name
        self.workdir = os.path.join(self.tmp, "work")
        os.mkdir(self.workdir)
        self.x = XServer()
        self.addCleanup(self.x.stop)
        self.app = None
        self.last_shot = None

    def start(self, extra_env=None):
        self.app = App(self.x, BINARY, self.workdir, os.path.join(self.tmp, "app.log"), extra_env)
        self.addCleanup(self.keep_artifacts)
        self.addCleanup(self.app.stop)
        self.app.wait_main_window(FIRST_FRAME_TIMEOUT)
        self.app.move(*MAIN_WINDOW_PLACE)
        return self.app

    def start_with_fixture_pictures(self, extra_env=None, **prize_file):
        """The program on the eight fixture pictures, once they show at 500 x 500."""
        fixtures.make_eight_format_pictures(self.workdir)
        fixtures.write_prize_file(self.workdir, pictures=[p for p, _, _ in fixtures.PICTURES], **prize_file)
        app = self.start(extra_env)
        self.assert_fixtures_around(WheelGeometry(500, 500))
        return app

    def shot(self, wid=None):
        self.last_shot = self.app.screenshot(wid)
        return self.last_shot

    def keep_artifacts(self):
        if not ARTIFACTS:
            return
        os.makedirs(ARTIFACTS, exist_ok=True)
        name = self.id().rsplit(".", 2)[-2] + "." + self._testMethodName
        if self.last_shot is not None:
            self.last_shot.save(os.path.join(ARTIFACTS, name + ".ppm"))
        if self.app is not None and os.path.exists(self.app.log_path):
            shutil.copyfile(self.app.log_path, os.path.join(ARTIFACTS, name + ".log"))

    def wait_for_frame(self, check, what, timeout=FIRST_FRAME_TIMEOUT):
        """Polls screenshots of the main window until check(shot) holds."""
        return wait_until(lambda: check(self.shot()) and self.last_shot, timeout, what)

    def assert_fixtures_around(self, geometry, first=0, what="the eight fixture pictures"):
        expected = [(first + j) % 8 for j in range(8)]
        try:
            self.wait_for_frame(lambda s: fixtures_around(s, geometry) == expected, what)
        except TimeoutError:
            self.fail(f"{what}: expected prizes {expected} clockwise from the top, "
                      f"saw {fixtures_around(self.last_shot, geometry)}")

    def assert_ring_turns(self, geometry, shots=12):
        signatures = set()
        for _ in range(shots):
            signatures.add(ring_signature(self.shot(), geometry))
            time.sleep(0.03)
        self.assertGreater(len(signatures), 1, "the ring of lights does not turn")

    def assert_centred_at_top(self, shot, wheel, rgb):
        side = wheel.picture_side
        left, top = wheel.to_window(wheel.picture.x, wheel.picture.y)
        middle_y = top + side // 2
        inside = [(left + 1, middle_y), (left + side - 2, middle_y), (left + side // 2, top + 1),
                  (left + side // 2, top + side - 2)]
        outside = [(left - 3, middle_y), (left + side + 2, middle_y)]
        for x, y in inside:
            self.assertTrue(close(shot.pixel(x, y), rgb, fixtures.COLOUR_TOLERANCE), f"({x},{y}) inside")
        for x, y in outside:
            self.assertFalse(close(shot.pixel(x, y), rgb, fixtures.COLOUR_TOLERANCE), f"({x},{y}) outside")

    def first_row_editors(self, form):
        """Middles of the first row's two editors, found as white fields in the top row."""
        def find():
            shot = self.shot(form)
            for y in range(8, 50):
                runs, start = [], None
                for x in range(shot.width):
                    white = min(shot.pixel(x, y)) >= 245
                    if white and start is None:
                        start = x
                    elif not white and start is not None:
                        if x - start >= 40:
                            runs.append((start, x))
                        start = None
                if len(runs) == 2:
                    return [((a + b) // 2, y) for a, b in runs]
            return None
        return wait_until(find, 5, "the first row's editors")

    def replace_text(self, form, point, text):
        self.app.click(point[0], point[1], wid=form)
        self.x.xdotool("key", "ctrl+a")
        self.x.xdotool("type", "--delay", "20", text)

    def record_lines(self, path):
        with open(path, encoding="utf-8-sig") as f:
            return [line.rstrip("\r\n") for line in f if line.strip()]

    def open_from_menu_entry(self, entry):
        """Takes the entry-th entry of the wheel's right-click menu by keyboard."""
        self.x.xdotool("mousemove", "--window", self.app.main, 250, 250)
        self.x.xdotool("click", 3)
        time.sleep(0.5)
        self.x.xdotool("key", "--delay", "50", *(["Down"] * entry), "Return")

    def open_from_menu(self, entry, title):
        """Opens the wheel's right-click menu and takes its entry-th entry by keyboard."""
        app = self.app
        before = set(app.windows())
        self.open_from_menu_entry(entry)
        return wait_until(lambda: next((w for w in app.windows() if w not in before and app.title(w) == title),
                                       None), 5, f"the window {title}")

    def wait_until_still(self, wheel):
        """When the wheel stopped, once it has stood still for STILL_FOR."""
        position, still_since = None, time.monotonic()
        deadline = still_since + SPIN_TIMEOUT
        while True:
            current = disc_signature(self.shot(), wheel)
            now = time.monotonic()
            if current != position:
                position, still_since = current, now
            elif now - still_since >= STILL_FOR:
                return still_since
            if now > deadline:
                self.fail(f"the wheel did not stop within {SPIN_TIMEOUT} s")

    def tool(self, path, variable):
        """One of the tests' own tools, which a Linux build has."""
        if not path or not os.access(path, os.X_OK):
            self.fail(f"{variable} must name the built tool, got {path!r}: was its -dev package there at configure time?")
        return path

    def placed(self, wid):
        """Where a window stands and how large it is: x, y, width, height."""
        g = self.app.geometry(wid)
        return g and self.place_of(g)

    @staticmethod
    def place_of(g):
        return g["x"], g["y"], g["width"], g["height"]

    def focus(self, wid):
        self.x.xdotool("windowfocus", "--sync", wid)
        wait_until(lambda: self.x.xdotool("getwindowfocus", check=False) == str(wid), 3,
                   "the window to take the keyboard")


class StartupTest(WheelTestCase):
    def test_eight_formats_at_their_sectors(self):
        fixtures.make_eight_format_pictures(self.workdir)
        ini = fixtures.write_prize_file(self.workdir, pictures=[p for p, _, _ in fixtures.PICTURES])
        with open(ini, "rb") as f:
            ini_bytes = f.read()
        app = self.start()
        self.assertEqual(app.title(app.main), PRODUCT_TITLE)
        g = app.geometry(app.main)
        self.assertEqual((g["width"], g["height"]), (500, 500))

        wheel = WheelGeometry(500, 500)
        self.assert_fixtures_around(wheel)
        shot = self.last_shot
        self.assert_sector_colours(shot, wheel)
        self.assert_badge(shot, wheel)
        self.assert_pointer(shot, wheel)
        self.assert_ring_turns(wheel)
        with open(ini, "rb") as f:
            self.assertEqual(f.read(), ini_bytes, "starting changed the prize file")

    def test_default_start_creates_no_file(self):
        fixtures.make_default_pictures(self.workdir)
        before = sorted(os.listdir(self.workdir))
        app = self.start()
        self.assertEqual(app.title(app.main), PRODUCT_TITLE)
        wheel = WheelGeometry(500, 500)
        # The default paths ./pic/0.png to ./pic/7.png are the ones drawn.
        self.assert_fixtures_around(wheel, what="the default pictures")
        self.assert_default_names(self.last_shot, wheel)
        self.assertEqual(sorted(os.listdir(self.workdir)), before)
        self.assertFalse(os.path.exists(os.path.join(self.workdir, "peizhi.ini")))

    @unittest.skipIf(UNDER_WINE, "the process is Wine's, whose X11 driver loads OpenGL for itself; "
                                 "Qt's X11 plugin, which the setting is for, is not in it")
    def test_no_opengl_driver_is_loaded(self):
        """Every window is painted without OpenGL, so the system's OpenGL
        driver (and its shader compiler) is never loaded: it would hold up
        the window's start."""
        fixtures.make_default_pictures(self.workdir)
        app = self.start()
        self.assert_fixtures_around(WheelGeometry(500, 500), what="the default pictures")
        driver = re.compile(r"/lib(GLX|EGL)_[^/]*$|_dri\.so[^/]*$")
        with open(f"/proc/{app.pid}/maps") as f:
            loaded = sorted({line.split()[-1] for line in f if driver.search(line.strip())})
        self.assertEqual(loaded, [])

    def test_tagged_photo_is_drawn_upright(self):
        # Stored red over blue and tagged "turn a quarter clockwise": shown
        # blue on the left, red on the right.
        red, blue = (220, 30, 30), (30, 60, 210)
        fixtures.tagged_jpeg(os.path.join(self.workdir, "pic/phone.jpg"), red, blue, 6)
        others = [f"pic/none{k}.png" for k in range(1, 8)]
        fixtures.write_prize_file(self.workdir, pictures=["pic/phone.jpg"] + others)
        self.start()
        wheel = WheelGeometry(500, 500)
        p = wheel.picture
        left = [wheel.to_window(p.x + p.width * 0.25, p.y + p.height * f) for f in (0.3, 0.5, 0.7)]
        right = [wheel.to_window(p.x + p.width * 0.75, p.y + p.height * f) for f in (0.3, 0.5, 0.7)]
        try:
            self.wait_for_frame(lambda s: colour_at(s, left, blue) and colour_at(s, right, red),
                                "the photo turned upright at the top")
        except TimeoutError:
            shot = self.last_shot
            self.fail(f"top picture shows {[shot.median(x, y, 1) for x, y in left]} on the left and "
                      f"{[shot.median(x, y, 1) for x, y in right]} on the right; expected blue, then red")

    def test_large_pictures_never_hold_up_the_wheel(self):
        # Eight names for one large picture: each is decoded on its own.
        fixtures.large_noise_picture(os.path.join(self.workdir, "pic/large.webp"))
        pictures = [f"pic/large{k}.webp" for k in range(8)]
        for name in pictures:
            os.link(os.path.join(self.workdir, "pic/large.webp"), os.path.join(self.workdir, name))
        fixtures.write_prize_file(self.workdir, pictures=pictures)
        self.start()
        wheel = WheelGeometry(500, 500)

        def shown(shot):
            # Random pixels, reduced, are no sector colour, and not the black
            # of a window not painted yet either.
            medians = [shot.median(*wheel.picture_centre(45 * k), 2) for k in range(8)]
            return [colour_name(m) is None and luminance(m) > 20 for m in medians]

        shots = []
        deadline = time.monotonic() + LARGE_PICTURES_TIMEOUT
        while not all(shown(self.shot())):
            shots.append(self.last_shot)
            if time.monotonic() > deadline:
                self.fail(f"pictures shown after {LARGE_PICTURES_TIMEOUT} s: {shown(self.last_shot)}")
        # While the pictures decode (seconds for these eight), the wheel is
        # drawn and its ring turns: a frame that waited for them would leave
        # the window empty until all were there.
        drawn = [shot for shot in shots if self.badge_shown(shot, wheel)]
        self.assertTrue(drawn, f"none of {len(shots)} screenshots showed the wheel before its pictures")
        self.assert_pointer(drawn[0], wheel)
        if len(drawn) >= 3:
            self.assertGreater(len({ring_signature(shot, wheel) for shot in drawn}), 1,
                               "the ring of lights stood still while the pictures decoded")

    def badge_shown(self, shot, wheel):
        try:
            self.assert_badge(shot, wheel)
            return True
        except AssertionError:
            return False

    def assert_sector_colours(self, shot, wheel):
        seen = []
        for k in range(8):
            # Either side of the middle line too, in case the artwork puts
            # a divider or a highlight on it.
            names = [colour_name(shot.median(*wheel.sector_sample(k, offset), 1)) for offset in (-8, 0, 8)]
            seen.append(max(set(names), key=names.count))
        self.assertEqual(seen, SECTOR_COLOURS, "sector colours clockwise from the top")

    def assert_badge(self, shot, wheel):
        r = wheel.badge_radius
        cx, cy = wheel.cx, wheel.cy
        rim, inner = [], []
        for i in range(72):
            angle = 5 * i
            rim.append(shot.pixel(*wheel.to_window(*rotate(0, -0.9 * r, angle))))
            for f in (0.2, 0.4, 0.6):
                inner.append(shot.pixel(*wheel.to_window(*rotate(0, -f * r, angle))))
        pink = sum(1 for p in rim if colour_name(p) == "deep pink")
        dark = sum(1 for p in inner if luminance(p) < 70)
        gold = sum(1 for p in inner if 30 <= hue_saturation_value(p)[0] <= 60
                   and hue_saturation_value(p)[1] > 0.4 and hue_saturation_value(p)[2] > 0.5)
        self.assertGreater(pink, len(rim) // 2, f"badge rim at ({cx},{cy}) is not deep pink")
        self.assertGreater(dark, len(inner) // 4, "badge has no black disc")
        self.assertGreater(gold, 0, "badge shows no golden character")

    def assert_pointer(self, shot, wheel):
        left, top, width, height = wheel.pointer
        # The upper part of the pointer stands above the badge: its middle
        # column is dark, its top corners are not, since the tip points up.
        column = [shot.pixel(wheel.cx, wheel.cy + y)
                  for y in range(top + height // 3, -int(wheel.badge_radius) - 1)]
        self.assertTrue(column, "no room for the pointer above the badge")
        self.assertTrue(all(luminance(p) < 90 for p in column), f"pointer column not dark: {column}")
        for x in (left, left + width - 1):
            corner = shot.pixel(wheel.cx + x, wheel.cy + top)
            self.assertGreaterEqual(luminance(corner), 90, "the pointer's top is not a tip")

    def assert_default_names(self, shot, wheel):
        self.assertGreater(label_pixels_at_top(shot, wheel), 30, "no prize name in the label colour at the top")


class SpinTest(WheelTestCase):
    def test_spin_stops_with_a_prize_under_the_pointer(self):
        fixtures.make_eight_format_pictures(self.workdir)
        fixtures.write_prize_file(self.workdir, pictures=[p for p, _, _ in fixtures.PICTURES])
        app = self.start()
        wheel = WheelGeometry(500, 500)
        self.assert_fixtures_around(wheel)
        home = disc_signature(self.last_shot, wheel)

        app.click(*START_BUTTON)
        clicked = time.monotonic()
        self.wait_for_frame(lambda s: disc_signature(s, wheel) != home, "the wheel to start turning", REACTION_TIMEOUT)

        # The wheel moves in whole sectors, so the pictures around the disc
        # tell its position; the ring of lights keeps turning and is left out.
        tops = set()
        still_since, position = None, None
        while True:
            shot = self.shot()
            current = tuple(fixtures_around(shot, wheel))
            if current[0] is not None:
                tops.add(current[0])
            now = time.monotonic()
            if current != position:
                position, still_since = current, now
            elif now - still_since >= STILL_FOR:
                break
            if now - clicked > SPIN_TIMEOUT:
                self.fail(f"the wheel did not stop within {SPIN_TIMEOUT} s")
        self.assertGreaterEqual(len(tops), 3, f"prizes seen passing the pointer: {sorted(tops)}")
        spin = still_since - clicked
        self.assertGreaterEqual(spin, SHORTEST_SPIN, f"the wheel stopped {spin:.2f} s after the click")

        first = fixture_at(shot, wheel, 0)
        self.assertIsNotNone(first, "no prize picture whole under the pointer")
        self.assert_fixtures_around(wheel, first, "the prizes in order after the spin")
        self.assert_centred_at_top(self.last_shot, wheel, fixtures.PICTURES[first][1])

        # The start button works again: a second click turns the wheel again.
        stopped = disc_signature(self.last_shot, wheel)
        app.click(*START_BUTTON)
        self.wait_for_frame(lambda s: disc_signature(s, wheel) != stopped, "a second spin", REACTION_TIMEOUT)

class EditTest(WheelTestCase):
    NEW_NAME = "特等奖 Grand"
    NEW_PICTURE = "图片/一等奖.png"
    NEW_COLOUR = (40, 40, 40)

    def test_typed_prize_is_saved_and_drawn(self):
        fixtures.make_eight_format_pictures(self.workdir)
        pictures = [p for p, _, _ in fixtures.PICTURES]
        ini = fixtures.write_prize_file(self.workdir, pictures=pictures)
        fixtures.solid_picture(os.path.join(self.workdir, self.NEW_PICTURE), self.NEW_COLOUR)
        self.x.bind_characters(self.NEW_NAME + self.NEW_PICTURE)
        app = self.start()
        wheel = WheelGeometry(500, 500)
        self.assert_fixtures_around(wheel)

        app.click(*SETTINGS_BUTTON)
        form = app.window_of_size(*FORM_SIZE)
        name_editor, picture_editor = self.first_row_editors(form)
        self.replace_text(form, name_editor, self.NEW_NAME)
        self.replace_text(form, picture_editor, self.NEW_PICTURE)
        self.save_and_confirm(form)

        saved = fixtures.read_prize_file(ini)
        self.assertEqual(saved.get("val_t0"), self.NEW_NAME)
        self.assertEqual(saved.get("val_p0"), self.NEW_PICTURE)
        for k in range(1, 8):
            self.assertEqual(saved.get(f"val_t{k}"), "华丽登场")
            self.assertEqual(saved.get(f"val_p{k}"), pictures[k])
        self.assertEqual(saved.get("fontSize"), "16")
        # Byte for byte the file every build writes, the Windows one included.
        with open(ini, "rb") as f:
            self.assertEqual(f.read(), fixtures.program_prize_file([self.NEW_NAME] + ["华丽登场"] * 7,
                                                                   [self.NEW_PICTURE] + pictures[1:], 16))

        self.wait_for_frame(lambda s: colour_at(s, wheel.picture_points(0), self.NEW_COLOUR),
                            "the new picture at the top", REDRAW_TIMEOUT)
        self.assertEqual(fixtures_around(self.last_shot, wheel)[1:], list(range(1, 8)))

    # Names in an operator's own editor, each different, all in GB2312 so
    # that every GBK table agrees on them.
    HAND_NAMES = ["一等奖", "二等奖", "三等奖", "四等奖", "五等奖", "六等奖", "纪念奖", "特等奖"]

    def test_hand_edited_utf8_names_show_and_save_escaped(self):
        self.check_hand_edited_names("utf-8")

    def test_hand_edited_gbk_names_show_and_save_escaped(self):
        self.check_hand_edited_names("gbk")

    def test_hand_edited_utf16_names_show_and_save_escaped(self):
        self.check_hand_edited_names("utf-16-le")

    def test_hand_edited_utf16_big_endian_names_show_and_save_escaped(self):
        self.check_hand_edited_names("utf-16-be")

    def check_hand_edited_names(self, encoding):
        fixtures.make_eight_format_pictures(self.workdir)
        pictures = [p for p, _, _ in fixtures.PICTURES]
        wheel = WheelGeometry(500, 500)
        escaped = [fixtures.escape_ini_value(name) for name in self.HAND_NAMES]

        # What the names look like on screen, read from the form the program
        # itself writes.
        fixtures.write_prize_file(self.workdir, pictures=pictures, names=escaped)
        self.start()
        self.assert_fixtures_around(wheel)
        reference = self.settled_names(wheel)
        self.assertGreater(label_pixels_at_top(self.last_shot, wheel), 30, "no prize name at the top")
        self.app.stop()

        ini = fixtures.write_hand_edited_prize_file(self.workdir, self.HAND_NAMES, pictures, encoding)
        app = self.start()
        self.assert_fixtures_around(wheel)
        self.assert_same_names(wheel, reference, f"the names of the {encoding} file")

        app.click(*SETTINGS_BUTTON)
        self.save_and_confirm(app.window_of_size(*FORM_SIZE))
        with open(ini, "rb") as f:
            saved_bytes = f.read()
        self.assertTrue(saved_bytes.isascii(), saved_bytes)
        for k in range(8):
            self.assertIn(f"val_t{k}={escaped[k]}\n".encode("ascii"), saved_bytes)
        saved = fixtures.read_prize_file(ini)
        self.assertEqual([saved.get(f"val_t{k}") for k in range(8)], self.HAND_NAMES)
        self.assertEqual([saved.get(f"val_p{k}") for k in range(8)], pictures)
        self.assertEqual(saved.get("fontSize"), "16")
        self.assert_same_names(wheel, reference, "the names after the save")

    def settled_names(self, wheel):
        """The names' signature once two screenshots in a row agree on it."""
        previous = []

        def settled():
            current = names_signature(self.shot(), wheel)
            same = previous == [current]
            previous[:] = [current]
            return current if same else None
        return wait_until(settled, REDRAW_TIMEOUT, "the names to be drawn")

    def assert_same_names(self, wheel, reference, what):
        try:
            self.wait_for_frame(lambda s: names_signature(s, wheel) == reference, what, REDRAW_TIMEOUT)
        except TimeoutError:
            self.fail(f"{what} do not draw as the same names in the program's own form")

    def save_and_confirm(self, form):
        """Clicks 保存 in the settings window and takes the confirmation box with Return."""
        app = self.app
        app.click(*SAVE_BUTTON, wid=form)
        box = wait_until(lambda: self.message_box(), 5, "the confirmation box")
        self.assertEqual(app.title(box), "保存：")
        if UNDER_WINE:
            # Wine leaves the X keyboard focus to a window manager; there is none.
            self.x.xdotool("windowfocus", "--sync", box)
        # Keyboard focus may take a moment to reach the new window.
        wait_until(lambda: self.x.xdotool("getwindowfocus", check=False) == str(box), 3,
                   "the confirmation box to take the keyboard")
        self.x.xdotool("key", "Return")
        wait_until(lambda: not {box, form} & set(app.windows()), 5, "the box and the settings window to close")

    def message_box(self):
        for wid in self.app.windows():
            if wid != self.app.main and self.app.geometry(wid)["width"] != FORM_SIZE[0]:
                return wid
        return None

class DrawTest(WheelTestCase):
    """Counted prizes, from the rules window to the record, across a restart."""

    def test_a_counted_prize_runs_out_and_stays_out(self):
        fixtures.make_eight_format_pictures(self.workdir)
        # The winner's card off: the wheel shows the prize drawn marked gone.
        fixtures.write_prize_file(self.workdir, pictures=[p for p, _, _ in fixtures.PICTURES], show={"card": "false"})
        app = self.start()
        wheel = WheelGeometry(500, 500)
        self.assert_fixtures_around(wheel)
        # The second prize (a blue picture) is the one counted; the stamp's red
        # is far from every colour around it before it is gone.
        self.assertLess(self.stamp_pixels(self.last_shot, wheel, 45), 5)

        # One of the second prize, none of the others, typed into the rules
        # window: focus starts in the first quantity, and Tab goes on to its
        # weight, then to the next quantity; after the last weight comes
        # 保存: the record's box, ticked and greyed once a quantity records,
        # is passed over (新一轮 is off with no rules yet).
        rules = self.open_from_menu(MENU["抽奖规则"], "抽奖规则")
        self.focus(rules)
        keys = ["0", "Tab", "Tab", "1"] + ["Tab", "Tab", "0"] * 6 + ["Tab", "Tab", "space"]
        self.x.xdotool("key", "--delay", "30", *keys)
        ini = os.path.join(self.workdir, "peizhi.ini")
        wait_until(lambda: os.path.exists(ini) and "count7=0" in open(ini, encoding="ascii").read(), 5,
                   "the rules in peizhi.ini")
        rules_read = fixtures.read_prize_file(ini, section="draw")
        self.assertEqual([rules_read.get(f"count{k}") for k in range(8)], ["0", "1"] + ["0"] * 6)
        self.x.xdotool("windowclose", rules)
        # Every prize but the second is gone already, and shows it.
        gone = wheel.picture_side ** 2 // 12
        self.wait_for_frame(lambda s: self.stamp_pixels(s, wheel, 0) > gone, "the gone mark on the first prize")
        self.assertLess(self.stamp_pixels(self.last_shot, wheel, 45), 5, "the second prize marked gone")

        # The one prize left is drawn, and shows as gone where it stops.
        app.click(*START_BUTTON)
        record = os.path.join(self.workdir, "jilu.csv")
        wait_until(lambda: os.path.exists(record) and len(self.record_lines(record)) == 2, SPIN_TIMEOUT,
                   "the draw recorded")
        fields = self.record_lines(record)[1].split(",")
        self.assertEqual(fields[2:6], ["抽奖", "2", fixtures.DEFAULT_NAME, "0"])
        self.wait_for_frame(lambda s: self.stamp_pixels(s, wheel, 0) > gone and self.stamp_pixels(s, wheel, 45) > gone,
                            "the prize drawn, at the top, marked gone")

        # Nothing left: the start button says so and does not spin.
        self.assert_start_refused(app, "奖品已全部抽完")

        # After a restart the count comes from the record: still nothing left,
        # and the wheel, back at its start, shows the second prize as gone.
        app.stop()
        app = self.start()
        self.wait_for_frame(lambda s: self.stamp_pixels(s, wheel, 45) > gone, "the gone mark after a restart")
        self.assert_start_refused(app, "奖品已全部抽完")
        window = self.open_from_menu(MENU["抽奖记录"], "抽奖记录")
        self.assertIn(window, app.windows())
        self.assertEqual(len(self.record_lines(record)), 2)

    @unittest.skipIf(UNDER_WINE, LINUX_TOOLS_ONLY)
    def test_closing_the_wheel_closes_the_draws_windows(self):
        """Closed as a window manager closes it, with 抽奖规则 or 抽奖记录
        open, the program ends: a window of the draw left open on its own
        would keep it running unseen, and the host would start a second copy."""
        tool = self.tool(XSESSIONTOOL, "WHEEL_XSESSIONTOOL")
        for opened in (["抽奖规则"], ["抽奖记录"], ["抽奖规则", "抽奖记录"]):
            with self.subTest(opened=opened):
                app = self.start_with_fixture_pictures(draw={"record": "true"})
                for title in opened:
                    self.open_from_menu(MENU[title], title)
                self.x.run(tool, "close", str(app.main))
                try:
                    app.proc.wait(10)
                except subprocess.TimeoutExpired:
                    left = [app.title(w) for w in app.windows()]
                    app.stop()  # its windows would stand in the next case's way
                    self.fail(f"still running 10 s after the wheel closed with {opened} open; showing {left}")
                self.assertEqual(app.proc.returncode, 0, app.log_tail())

    def stamp_pixels(self, shot, wheel, angle):
        """Pixels of the gone stamp's red about the picture at angle degrees from the top."""
        cx, cy = wheel.picture_centre(angle)
        half = wheel.picture_side // 2
        return sum(1 for x in range(int(cx) - half, int(cx) + half) for y in range(int(cy) - half, int(cy) + half)
                   if close(shot.pixel(x, y), (215, 25, 32), 30))

    def assert_start_refused(self, app, text):
        # Settled first: after a stop or a start the wheel may still be
        # drawing what came in last (a picture, a gone mark) on a loaded machine.
        self.wait_until_still(WheelGeometry(500, 500))
        still = disc_signature(self.last_shot, WheelGeometry(500, 500))
        before = set(app.windows())
        app.click(*START_BUTTON)
        box = wait_until(lambda: next((w for w in app.windows() if w not in before), None), 5, "the refusal")
        self.assertEqual(app.title(box), "启动转盘", text)
        self.focus(box)
        self.x.xdotool("key", "Return")
        wait_until(lambda: box not in app.windows(), 5, "the refusal to close")
        self.assertEqual(disc_signature(self.shot(), WheelGeometry(500, 500)), still, "the wheel turned")


RECORD_HEADER = "\ufeff序号,时间,类型,奖项,奖品,剩余,作废序号,说明,校验".encode()


class TwoCopiesTest(WheelTestCase):
    """Two copies of the program in one folder, as a second double-click
    starts them: one 一等奖 left, and one record for both."""

    SPINS = 20
    # Beside the first copy's window, clear of the boxes either shows.
    SECOND_PLACE = (1000, 420)
    # A box's words made selectable, to be copied from it: Qt copies a whole
    # box on Ctrl+C on Windows only.
    SELECTABLE_WORDS = "QMessageBox { messagebox-text-interaction-flags: 3; }\n"

    def test_one_copy_draws_the_other_takes_over_once_it_has_gone(self):
        # The first prize counted, 1 left, and a thousand times as likely as
        # each of the others: the first spin all but surely draws it. The
        # winner's card off: the start button stays in sight after each stop.
        first = self.start_with_fixture_pictures(draw={"count0": "1", "weight0": "1000"}, show={"card": "false"})
        second = self.start_second()
        record = os.path.join(self.workdir, "jilu.csv")

        box = self.wait_for_box(second, "抽奖记录正被使用")
        held = self.box_words(second, box)
        if held is not None:
            self.assertIn(f"（进程 {first.pid}，", held, "the box does not name the first copy's process")
            self.assertIn(self.workdir, held, "the box does not name the folder")
        self.dismiss(second, box)

        wheel = WheelGeometry(500, 500)
        for spin in range(1, self.SPINS + 1):
            # Both start buttons in one go, as close together as X delivers them.
            self.x.xdotool("mousemove", "--window", first.main, *START_BUTTON, "click", 1,
                           "mousemove", "--window", second.main, *START_BUTTON, "click", 1)
            refusal = self.wait_for_box(second, "启动转盘", f"the second copy's refusal of spin {spin}")
            if spin == 1 and held is not None:
                self.assertEqual(self.box_words(second, refusal), held, "the refusal's reason")
            self.dismiss(second, refusal)
            wait_until(lambda: len(self.record_lines(record)) == spin + 1, SPIN_TIMEOUT, f"spin {spin} recorded")
            self.wait_until_still(wheel)
        lines = self.assert_record_holds(record, self.SPINS)
        prizes = [line.split(b",")[3] for line in lines]
        self.assertEqual(prizes.count(b"1"), 1, f"prizes drawn: {prizes}")
        self.assertTrue(second.alive())

        # The first copy closed: the second's next press takes the folder
        # over, reads the record as the first left it, and draws on from it.
        if UNDER_WINE:
            first.stop()
        else:
            self.x.run(self.tool(XSESSIONTOOL, "WHEEL_XSESSIONTOOL"), "close", str(first.main))
            wait_until(lambda: not first.alive(), 10, "the first copy to end")
            self.assertEqual(first.proc.returncode, 0)
        self.focus(second.main)
        second.click(*START_BUTTON)
        wait_until(lambda: len(self.record_lines(record)) == self.SPINS + 2, SPIN_TIMEOUT,
                   "the second copy's spin recorded")
        lines = self.assert_record_holds(record, self.SPINS + 1)
        self.assertNotEqual(lines[-1].split(b",")[3], b"1", "the first prize drawn again")
        print(f"\n      {self.SPINS} spins pressed in both copies: {self.SPINS} drawn by the first, "
              f"{self.SPINS} refused by the second, 一等奖 drawn once (spin {prizes.index(b'1') + 1}); "
              f"after the first closed the second drew line {len(lines)} (prize {int(lines[-1].split(b',')[3])})",
              file=sys.stderr)
        self.assertEqual(second.windows(), [second.main], "a box about the spin")
        if not UNDER_WINE:
            with open(record + ".lock", encoding="utf-8") as f:
                self.assertEqual(f.readline().strip(), str(second.pid), "the lock file's holder")

    def start_second(self):
        args = []
        if not UNDER_WINE:
            style = os.path.join(self.tmp, "selectable.qss")
            with open(style, "w", encoding="utf-8") as f:
                f.write(self.SELECTABLE_WORDS)
            args = ["-stylesheet", style]
        log = os.path.join(self.tmp, "second.log")
        app = App(self.x, BINARY, self.workdir, log, args=args)
        self.addCleanup(self.keep_log, log, "second")
        self.addCleanup(app.stop)
        app.wait_main_window(FIRST_FRAME_TIMEOUT)
        app.move(*self.SECOND_PLACE)
        return app

    def keep_log(self, log, which):
        if ARTIFACTS and os.path.exists(log):
            os.makedirs(ARTIFACTS, exist_ok=True)
            name = f"{type(self).__name__}.{self._testMethodName}.{which}.log"
            shutil.copyfile(log, os.path.join(ARTIFACTS, name))

    def wait_for_box(self, app, title, what=None):
        return wait_until(lambda: next((w for w in app.windows() if w != app.main and app.title(w) == title), None),
                          5, what or f"the box {title}")

    def box_words(self, app, box):
        """The words of a box of the second copy, selected and copied from it;
        None under Wine, where the X session tool is not."""
        if UNDER_WINE:
            return None
        tool = self.tool(XSESSIONTOOL, "WHEEL_XSESSIONTOOL")
        self.focus(box)
        # Into the words, right of the icon, near the top, then all of them.
        app.click(app.geometry(box)["width"] // 2, 20, wid=box)
        self.x.xdotool("key", "ctrl+a", "ctrl+c")
        return wait_until(lambda: self.x.run(tool, "clipboard", check=False).stdout.decode(), 3,
                          "the box's words on the clipboard")

    def dismiss(self, app, box):
        self.focus(box)
        self.x.xdotool("key", "Return")
        wait_until(lambda: box not in app.windows(), 5, "the box to close")

    def assert_record_holds(self, path, draws):
        """The record has its header once and then draws lines numbered from
        1 on, each chained to the one before by its check value: the first
        16 hex digits of the SHA-256 of the one before's check value, a line
        end and the line without its own. Returns the lines after the header."""
        with open(path, "rb") as f:
            data = f.read()
        self.assertTrue(data.endswith(b"\r\n"), "the record ends inside a line")
        header, *lines = data[:-2].split(b"\r\n")
        self.assertEqual(header, RECORD_HEADER)
        self.assertEqual(len(lines), draws, lines)
        previous = b""
        for number, line in enumerate(lines, 1):
            content, _, check = line.rpartition(b",")
            fields = content.split(b",")
            self.assertEqual(fields[0], str(number).encode(), f"line {number + 1}: {line.decode()}")
            self.assertEqual(fields[2], "抽奖".encode(), f"line {number + 1}: {line.decode()}")
            expected = hashlib.sha256(previous + b"\n" + content).hexdigest()[:16].encode()
            self.assertEqual(check, expected, f"line {number + 1}'s check value: {line.decode()}")
            previous = check
        return lines


class ResizeTest(WheelTestCase):
    def test_wide_and_tiny_windows_keep_drawing(self):
        fixtures.make_eight_format_pictures(self.workdir)
        fixtures.write_prize_file(self.workdir, pictures=[p for p, _, _ in fixtures.PICTURES])
        app = self.start()
        self.assert_fixtures_around(WheelGeometry(500, 500))

        app.resize(800, 500)
        wide = WheelGeometry(800, 500)
        self.assert_fixtures_around(wide, what="the wheel in the middle of a wide window")
        self.assertEqual(wide.picture_side, WheelGeometry(500, 500).picture_side)
        self.assert_ring_turns(wide)

        # At 120 x 120 the buttons cover the upper left; the bottom prize is clear of them.
        app.resize(120, 120)
        small = WheelGeometry(120, 120)
        self.wait_for_frame(lambda s: colour_at(s, small.picture_points(180, 0.35), fixtures.PICTURES[4][1]),
                            "the bottom prize in a small window", REDRAW_TIMEOUT)

        for width, height in ((1, 1), (3, 200)):
            app.resize(width, height)
            self.shot()
        self.assertTrue(app.alive())
        app.resize(500, 500)
        self.assert_fixtures_around(WheelGeometry(500, 500), what="the wheel after the tiny window")


# What a presenter clicker's forward button sends (PageDown, or Right or
# Down), and a keyboard's Space and Enter, the keypad's among them.
SPIN_KEYS = ["Next", "Right", "Down", "space", "Return", "KP_Enter"]


class SessionBus:
    """A session bus of the test's own with the stand-in screen saver service,
    whose calls are read as it prints them."""

    def __init__(self, folder):
        self.address = "unix:path=" + os.path.join(folder, "bus")
        self.daemon = subprocess.Popen(
            ["dbus-daemon", "--session", "--nofork", "--nosyslog", "--address=" + self.address, "--print-address"],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL)
        self.daemon.stdout.readline()  # printed once it listens
        self.service = None
        self.calls = []

    def start_service(self):
        self.service = subprocess.Popen([SCREENSAVER_SERVICE], env=dict(os.environ, DBUS_SESSION_BUS_ADDRESS=self.address),
                                        stdout=subprocess.PIPE, stdin=subprocess.DEVNULL, text=True)
        if self.service.stdout.readline().strip() != "ready":
            raise RuntimeError("the screen saver service did not take its name")
        threading.Thread(target=self._read, args=(self.service.stdout,), daemon=True).start()

    def _read(self, stream):
        for line in stream:
            self.calls.append(line.strip())

    def stop(self):
        stop_process(self.service)
        stop_process(self.daemon)


class ShowTest(WheelTestCase):
    """A draw night: the clicker's keys, full screen and back, the screen kept awake."""

    def test_each_spin_key_spins_once_and_ends_centred(self):
        # The record counts the spins: one line a spin, whatever keys come during
        # it. The winner's card is off, so that the wheel shows at each stop.
        app = self.start_with_fixture_pictures(draw={"record": "true"}, show={"card": "false"})
        wheel = WheelGeometry(500, 500)
        record = os.path.join(self.workdir, "jilu.csv")
        for spins, key in enumerate(SPIN_KEYS, 1):
            home = disc_signature(self.last_shot, wheel)
            self.focus(app.main)
            self.x.xdotool("key", key)
            pressed = time.monotonic()
            self.wait_for_frame(lambda s: disc_signature(s, wheel) != home, f"{key} to start the wheel", REACTION_TIMEOUT)
            # Every spin key again while it turns: the start button is off, and so are they.
            self.x.xdotool("key", "--delay", "150", *SPIN_KEYS)
            wait_until(lambda: os.path.exists(record) and len(self.record_lines(record)) == spins + 1,
                       SPIN_TIMEOUT, f"the spin of {key} recorded")
            stopped = self.wait_until_still(wheel)
            self.assertGreaterEqual(stopped - pressed, SHORTEST_SPIN, f"the spin of {key} ended early")
            first = fixture_at(self.last_shot, wheel, 0)
            self.assertIsNotNone(first, f"no prize whole under the pointer after {key}")
            self.assert_centred_at_top(self.last_shot, wheel, fixtures.PICTURES[first][1])
            # The prize recorded is the one the wheel shows.
            self.assertEqual(self.record_lines(record)[-1].split(",")[3], str(first + 1))
        self.assertEqual(len(self.record_lines(record)), len(SPIN_KEYS) + 1)

    def test_typing_in_the_settings_window_does_not_spin(self):
        app = self.start_with_fixture_pictures()
        wheel = WheelGeometry(500, 500)
        home = disc_signature(self.last_shot, wheel)
        app.click(*SETTINGS_BUTTON)
        form = app.window_of_size(*FORM_SIZE)
        name_editor, _ = self.first_row_editors(form)
        self.replace_text(form, name_editor, "a b c")
        self.x.xdotool("key", "--delay", "50", "Return", "KP_Enter", "Next", "space", "F11", "F5")
        deadline = time.monotonic() + 2.0
        while time.monotonic() < deadline:
            self.assertEqual(disc_signature(self.shot(), wheel), home, "the wheel turned")
        self.assertEqual(app.geometry(app.main)["width"], 500, "the wheel went full screen")
        self.assertIn(form, app.windows())

    def test_full_screen_and_back(self):
        app = self.start_with_fixture_pictures()
        before = app.geometry(app.main)
        width, height = (int(v) for v in self.x.xdotool("getdisplaygeometry").split())
        double_click = ["mousemove", "--window", app.main, 300, 300, "click", "--repeat", 2, "--delay", 80, 1]
        ways = {"F11": ["key", "F11"], "F5": ["key", "F5"], "Shift+F5": ["key", "shift+F5"],
                "Esc": ["key", "Escape"], "double-click": double_click}
        for into, out in (("F11", "F11"), ("F5", "Esc"), ("double-click", "double-click"), ("Shift+F5", "Esc")):
            with self.subTest(into=into, out=out):
                self.focus(app.main)
                self.x.xdotool(*ways[into])
                wait_until(lambda: self.placed(app.main) == (0, 0, width, height), 5, f"{into} to fill the screen")
                full = WheelGeometry(width, height)
                self.assert_fixtures_around(full, what=f"the wheel full screen after {into}")
                self.assert_ring_turns(full)
                self.x.xdotool(*ways[out])
                wait_until(lambda: self.placed(app.main) == self.place_of(before), 5, f"{out} to bring it back")
                self.assert_fixtures_around(WheelGeometry(500, 500), what=f"the wheel back after {out}")

    @unittest.skipIf(UNDER_WINE, LINUX_TOOLS_ONLY)
    def test_x_screen_saver_stays_off_while_the_wheel_shows(self):
        fixtures.make_default_pictures(self.workdir)
        self.x.run("xset", "s", "2", "2")

        tool = self.tool(XSESSIONTOOL, "WHEEL_XSESSIONTOOL")

        def saver():
            return self.x.run(tool, "saver").stdout.decode().split()[0]
        # Seen to start on its own first: 2 s without input.
        wait_until(lambda: saver() == "on", 10, "the X screen saver to start before the program")
        app = self.start()
        wait_until(lambda: saver() == "off", REACTION_TIMEOUT, "the saver to go off as the wheel shows")
        seen = []
        showing = time.monotonic()
        while time.monotonic() - showing < 10:
            seen.append(saver())
            time.sleep(0.25)
        self.assertEqual(set(seen), {"off"}, "the saver started while the wheel showed")
        self.x.run(tool, "close", str(app.main))
        wait_until(lambda: not app.alive(), 10, "the program to end")
        wait_until(lambda: saver() == "on", 2 + REACTION_TIMEOUT, "the saver to start again after the program")

    @unittest.skipIf(UNDER_WINE, LINUX_TOOLS_ONLY)
    def test_x_screen_saver_comes_back_while_the_wheel_is_minimized(self):
        # The program still runs: its end would let go anyway.
        fixtures.make_default_pictures(self.workdir)
        self.x.run("xset", "s", "2", "2")
        tool = self.tool(XSESSIONTOOL, "WHEEL_XSESSIONTOOL")

        def saver():
            return self.x.run(tool, "saver").stdout.decode().split()[0]
        app = self.start()
        wait_until(lambda: saver() == "off", 3, "the saver to go off as the wheel shows")
        time.sleep(3)  # past the saver's 2 s
        self.assertEqual(saver(), "off", "the saver started while the wheel showed")
        for turn in range(2):
            with self.subTest(turn=turn):
                # Minimized as a window manager minimizes it.
                self.x.run(tool, "iconify", str(app.main))
                wait_until(lambda: saver() == "on", 6, "the saver to start while the wheel is minimized")
                self.assertTrue(app.alive(), "the program ended")
                self.x.run(tool, "deiconify", str(app.main))
                wait_until(lambda: saver() == "off", 3, "the saver to go off as the wheel shows again")
                time.sleep(3)
                self.assertEqual(saver(), "off", "the saver started while the wheel showed again")

    @unittest.skipIf(UNDER_WINE, LINUX_TOOLS_ONLY)
    def test_desktop_is_asked_while_the_wheel_shows(self):
        fixtures.make_default_pictures(self.workdir)
        tool = self.tool(XSESSIONTOOL, "WHEEL_XSESSIONTOOL")
        self.tool(SCREENSAVER_SERVICE, "WHEEL_SCREENSAVER_SERVICE")
        for service_first in (True, False):
            with self.subTest(service_first=service_first):
                bus = SessionBus(self.tmp)
                self.addCleanup(bus.stop)
                if service_first:
                    bus.start_service()
                app = self.start({"DBUS_SESSION_BUS_ADDRESS": bus.address})
                if not service_first:
                    time.sleep(0.5)
                    bus.start_service()  # the desktop's service comes up after the program
                wait_until(lambda: bus.calls, 5, "the Inhibit")
                time.sleep(1.0)
                self.assertEqual(len(bus.calls), 1, bus.calls)
                inhibit = bus.calls[0].split(" ", 3)
                self.assertEqual(inhibit[0], "Inhibit")
                self.assertEqual(inhibit[2:], [os.path.basename(BINARY), "转盘正在展示"])
                # Closed as a window manager closes it: the program ends, and lets go as it does.
                self.x.run(tool, "close", str(app.main))
                wait_until(lambda: not app.alive(), 10, "the program to end")
                self.assertEqual(app.proc.returncode, 0)
                wait_until(lambda: len(bus.calls) >= 2, 2, "the UnInhibit")
                self.assertEqual(bus.calls, [bus.calls[0], "UnInhibit " + inhibit[1]])
                bus.stop()


def schedule(steps):
    """When each step of a spin of steps comes, in s after the first: 30 ms
    apart, 2 ms longer each from the 36th on and 8 ms from the 56th."""
    times, interval, t = [0.0], 30, 0.0
    for tick in range(1, steps):
        if tick >= 36:
            interval += 2
        if tick >= 56:
            interval += 6
        t += interval / 1000
        times.append(t)
    return times


@unittest.skipIf(soundtrace.available(), soundtrace.available() or "")
class SoundTest(WheelTestCase):
    """The ticks and the fanfare, recorded from a sound server of the test's
    own; under Wine through Wine's own audio driver to it. Only what holds
    on any machine, however loaded, is asserted here: how closely a tick
    follows its frame is measured by bench/sound_latency.py."""

    # A tick is heard about 10 ms after its step's frame (20 ms queued,
    # played in pieces of 5 ms), or not at all if the output could not take
    # it within 25 ms: one further off than this is no longer its step's,
    # on however loaded a machine.
    HEARD_WITHIN = 0.150
    # No sample of the program's own sounds comes near full scale: -3 dBFS.
    LOUDEST = round(32767 * 10 ** (-3 / 20))
    # Whatever the server does, the wheel's spin is not held up by seconds
    # and its ring of lights (a step every 10 ms) goes on turning.
    LONGEST_STALL = 0.5
    RING_FRAMES_A_SECOND = 25
    WHEEL_CENTRE = (250, 250)
    # Wine without an audio driver of its own: none at all reaches Windows.
    NO_WINE_AUDIO = {"WINEDLLOVERRIDES": "winepulse.drv,winealsa.drv,wineoss.drv=d"}
    # The server's clients that are the test's own.
    OWN_CLIENTS = ("pactl", "pacat", "parec")

    def setUp(self):
        super().setUp()
        self.server = soundtrace.SoundServer(self.tmp)
        self.addCleanup(self.server.stop)
        self.frames = None

    def start_sounding(self, extra_env=None):
        app = self.start_with_fixture_pictures(extra_env=dict({"PULSE_SERVER": self.server.address}, **(extra_env or {})))
        if not UNDER_WINE:
            self.frames = soundtrace.FrameWatch(self.x, self.tool(XSESSIONTOOL, "WHEEL_XSESSIONTOOL"), app.main)
            self.addCleanup(self.frames.stop)
        return app

    def spin(self, during=None):
        """Clicks the start button and waits until the wheel has stopped and
        its fanfare is over; returns when the click came and when the wheel
        stopped."""
        # The pointer on the button first: the window is drawn anew as it
        # comes in, a frame that is no step and must come before the click.
        self.x.xdotool("mousemove", "--window", self.app.main, *START_BUTTON)
        time.sleep(0.5)
        clicked = time.monotonic()
        self.x.xdotool("click", 1)
        if during:
            time.sleep(2.0)
            during()
        stopped = self.wait_until_still(WheelGeometry(500, 500))
        self.assertGreaterEqual(stopped - clicked, SHORTEST_SPIN, "the wheel stopped early")
        time.sleep(max(0.0, stopped + 3.5 - time.monotonic()))
        return clicked, stopped

    def split(self, found):
        """The ticks before the fanfare, and where the fanfare starts: at the
        first sound longer than a tick, with the last step's tick in it."""
        fanfare_at = next((k for k, (_, ms) in enumerate(found) if ms >= soundtrace.TICK_MS), None)
        self.assertIsNotNone(fanfare_at, f"no fanfare among {len(found)} sounds")
        return [t for t, _ in found[:fanfare_at]], found[fanfare_at][0]

    def program_connected(self):
        """Whether the program is among the sound server's clients."""
        listing = self.server.pactl("list", "short", "clients", check=False).stdout.decode()
        return any(fields[2] not in self.OWN_CLIENTS
                   for fields in (line.split("\t") for line in listing.splitlines()) if len(fields) >= 3)

    def assert_heard_whole(self, recording, clicked):
        """A tick for every step, in order, then the fanfare, none of it
        loud: the sounds of one spin from its first step to its last.
        Returns the ticks, the fanfare's start and the steps' frames."""
        ticks, fanfare_start = self.split(soundtrace.sounds(recording))
        # 80 to 87 steps, the last one's tick in the fanfare.
        self.assertIn(len(ticks), range(79, 87), "ticks of a spin")
        loudest = max(map(abs, recording.samples), default=0)
        self.assertLessEqual(loudest, self.LOUDEST, f"a sample at {loudest} (full scale: 32767)")
        if self.frames is None:
            # The first tick comes with the first step, 30 ms after the click.
            self.assertLess(ticks[0] - clicked, self.HEARD_WITHIN + 0.5, "the first ticks are missing")
            return ticks, fanfare_start, None
        # Each tick with the frame that shows its step, on the X server's word.
        steps = self.frames.frames(self.WHEEL_CENTRE, since=clicked)
        self.assertEqual(len(ticks), len(steps) - 1,
                         f"{len(ticks)} ticks for {len(steps)} steps; after the click, the first ticks at "
                         f"{[round((t - clicked) * 1000) for t in ticks[:5]]} ms, the first steps' frames at "
                         f"{[round((f - clicked) * 1000) for f in steps[:5]]} ms")
        offsets = [t - f for t, f in zip(ticks + [fanfare_start], steps)]
        worst = max(offsets, key=abs)
        self.assertLessEqual(abs(worst), self.HEARD_WITHIN,
                             f"a tick {worst * 1000:.1f} ms from its frame; all: {[round(o * 1000) for o in offsets]}")
        print(f"\n      {len(ticks)} ticks + fanfare for {len(steps)} steps, the furthest {worst * 1000:.1f} ms "
              f"from its frame; loudest sample {loudest}", file=sys.stderr)
        return ticks, fanfare_start, steps

    def test_a_spin_is_heard_tick_by_tick_then_its_fanfare(self):
        self.start_sounding()
        recording = soundtrace.Recording(self.server)
        time.sleep(0.5)
        clicked, _ = self.spin()
        recording.stop()
        _, fanfare_start, _ = self.assert_heard_whole(recording, clicked)
        fanfare = soundtrace.extent(recording, fanfare_start)
        self.assertTrue(1.0 <= fanfare <= 3.0, f"the fanfare lasted {fanfare:.2f} s")
        # Nothing at rest: before the click, and after the fanfare.
        self.assertTrue(recording.silent(until=clicked), "sound before the spin")
        self.assertGreater(recording.time_of(len(recording.samples)) - (fanfare_start + fanfare), 0.5)
        self.assertTrue(recording.silent(since=fanfare_start + fanfare + 0.002), "sound after the fanfare")

    def test_the_first_spin_is_heard_whole(self):
        """The program connects to the server as it starts, and again when
        the server comes back: its first spin is heard from its first tick,
        with nothing kept from before heaped on it. (A first spin each time:
        at a later spin's click the wheel is drawn back at its start, a frame
        without a tick.)"""
        def restart():
            wait_until(self.program_connected, 10, "the program to connect to the sound server")
            self.server.kill()
            self.server.start()
        cases = [("a program just started on a server just started", None)]
        if not UNDER_WINE:  # how Wine's own driver meets a server that went is Wine's
            cases.append(("the server killed and started again", restart))
        for what, before in cases:
            with self.subTest(what):
                app = self.start_sounding()
                if before:
                    before()
                # Connected without a spin to ask for it.
                wait_until(self.program_connected, 10, "the program to connect to the sound server")
                recording = soundtrace.Recording(self.server)
                clicked, _ = self.spin()
                recording.stop()
                self.assert_heard_whole(recording, clicked)
                app.stop()
                if self.frames:
                    self.frames.stop()

    def test_switched_off_it_is_silent(self):
        self.start_sounding()
        self.open_from_menu_entry(MENU["声音"])
        ini = os.path.join(self.workdir, "peizhi.ini")
        wait_until(lambda: fixtures.read_prize_file(ini, section="sound").get("on") == "false", 5, "the choice kept")
        recording = soundtrace.Recording(self.server)
        self.spin()
        recording.stop()
        self.assertTrue(recording.silent(), f"heard {soundtrace.sounds(recording)[:5]} with the sound off")
        self.assertEqual(fixtures.read_prize_file(ini).get("val_p0"), fixtures.PICTURES[0][0])

    def test_without_any_sound_output_the_wheel_spins_as_ever(self):
        """No server at all (on Windows: no audio driver in Wine)."""
        nowhere = {"PULSE_SERVER": "unix:" + os.path.join(self.tmp, "nobody-here")}
        app = self.start_sounding(self.NO_WINE_AUDIO if UNDER_WINE else nowhere)
        self.spin()
        self.assert_ring_turns(WheelGeometry(500, 500))
        self.assertTrue(app.alive())

    @unittest.skipIf(UNDER_WINE, LINUX_TOOLS_ONLY)
    def test_the_wheel_keeps_time_whatever_the_sound_server_does(self):
        server = self.server
        cases = {
            "server killed": server.kill,
            "server stopped, answering nothing": server.pause,
            "its sink removed": lambda: server.pactl("unload-module", "module-null-sink"),
        }
        for what, during in cases.items():
            with self.subTest(what):
                app = self.start_sounding()
                try:
                    self.check_time_kept(app, during)
                finally:
                    # Whatever became of this server, the next case has one as new.
                    app.stop()
                    self.frames.stop()
                    server.stop()
                    server.start()

    def check_time_kept(self, app, during):
        clicked, _ = self.spin(during)
        steps = self.frames.frames(self.WHEEL_CENTRE, since=clicked)
        frames = self.frames.frames(since=clicked + 0.1, until=steps[-1])
        self.assertIn(len(steps), range(80, 88), f"{len(steps)} steps shown")
        # A window that waited on the server would be held up for as long as
        # the server is gone: seconds, or for good.
        took, planned = steps[-1] - steps[0], schedule(len(steps))[-1]
        self.assertLess(took, planned * 1.25 + 1.0, f"the spin took {took:.2f} s for {planned:.2f} s planned")
        gap = max(b - a for a, b in zip(frames, frames[1:]))
        self.assertLess(gap, self.LONGEST_STALL, f"{gap * 1000:.0f} ms without a frame")
        self.assertGreater(len(frames) / took, self.RING_FRAMES_A_SECOND, "the ring's frames a second")
        print(f"\n      spin {took:.2f} s for {planned:.2f} s planned, longest without a frame "
              f"{gap * 1000:.0f} ms, {len(frames) / took:.0f} frames a second", file=sys.stderr)
        # Closed as a window manager closes it, the program ends at once, with
        # a server that answers nothing as well.
        self.x.run(self.tool(XSESSIONTOOL, "WHEEL_XSESSIONTOOL"), "close", str(app.main))
        wait_until(lambda: not app.alive(), 10, "the program to end")
        self.assertEqual(app.proc.returncode, 0)


# The confetti falls for 3.5 s; the card is compared once it is over.
CELEBRATION = 3.5  # s
# Antialiased text and a picture scaled the same way on the same machine:
# a pixel counts as different past this much on a channel, and the card
# matches with at most this share of its pixels different.
CARD_PIXEL_TOLERANCE = 48
CARD_DIFFERENT_SHARE = 0.01
# The proof's pixels are compared tighter: one digit of it changed is some
# 0.1 % of them, at 500 x 500 fifteen pixels or more.
PROOF_DIFFERENT_SHARE = 0.0002
PAPER = (255, 249, 232)


def paper_pixels(shot):
    """Of 2500 points in the middle of the window, those of the card's paper."""
    return sum(1 for x in range(150, 350, 4) for y in range(150, 350, 4) if close(shot.pixel(x, y), PAPER, 6))


def card_up(shot):
    # The wheel has a few points of about the paper's colour (the badge's
    # highlights); the card, most of them.
    return paper_pixels(shot) > 1000


class CardTest(WheelTestCase):
    """The winner's card over the wheel at the stop, its keys, and when it shows at all."""

    def start_counted(self, show=None):
        fixtures.make_eight_format_pictures(self.workdir)
        fixtures.write_prize_file(self.workdir, pictures=[p for p, _, _ in fixtures.PICTURES],
                                  draw={f"count{k}": 5 for k in range(8)}, show=show)
        app = self.start()
        self.assert_fixtures_around(WheelGeometry(500, 500))
        self.focus(app.main)
        return app

    def record(self):
        return os.path.join(self.workdir, "jilu.csv")

    def spin_to_line(self, lines):
        """PageDown, and the line it writes: its fields."""
        self.x.xdotool("key", "Next")
        record = self.record()
        wait_until(lambda: os.path.exists(record) and len(self.record_lines(record)) == lines + 1,
                   SPIN_TIMEOUT, f"draw {lines} recorded")
        return self.record_lines(record)[-1].split(",")

    def expected_card(self, fields, size=(500, 500)):
        """The card the line says, drawn by the program's own code here, and
        where its parts stand."""
        tool = self.tool(CARDTOOL, "WHEEL_CARDTOOL")
        prize = int(fields[3]) - 1
        out = os.path.join(self.tmp, f"card{fields[0]}-{fields[8]}.ppm")
        # Under Wine the tool is the Windows build's, drawing as the program does there.
        env = dict(os.environ) if UNDER_WINE else dict(os.environ, QT_QPA_PLATFORM="offscreen")
        printed = subprocess.run([tool, str(size[0]), str(size[1]), out, fields[4], fixtures.PICTURES[prize][0],
                                  fields[0], fields[1], fields[8], "0.125"],
                                 cwd=self.workdir, env=env, check=True, capture_output=True, text=True).stdout
        with open(out, "rb") as f:
            return Image(f.read()), json.loads(printed)

    @staticmethod
    def different_share(shot, expected, place):
        different = 0
        total = 0
        for y in range(place["y"], place["y"] + place["height"]):
            for x in range(place["x"], place["x"] + place["width"]):
                total += 1
                a, b = shot.pixel(x, y), expected.pixel(x, y)
                if max(abs(a[c] - b[c]) for c in range(3)) > CARD_PIXEL_TOLERANCE:
                    different += 1
        return different / max(total, 1)

    def assert_card(self, fields, what):
        """The card shows the line fields, as drawn here: the whole card, and
        its name and proof each on their own, so that one digit of the proof
        counts. A card of another line (the check value's last digit changed)
        would not pass, which shows the comparison can tell."""
        expected, places = self.expected_card(fields)
        other = list(fields)
        # "1" is the thinnest digit: against any other it changes the most pixels.
        other[8] = fields[8][:-1] + ("1" if fields[8][-1] != "1" else "8")
        wrong, _ = self.expected_card(other)
        time.sleep(CELEBRATION)
        shares = {}

        def matches(shot):
            for part in ("card", "name", "proof"):
                shares[part] = self.different_share(shot, expected, places[part])
            return all(share <= CARD_DIFFERENT_SHARE for share in shares.values())
        try:
            self.wait_for_frame(matches, what, timeout=5)
        except AssertionError:
            if ARTIFACTS:
                expected.save(os.path.join(ARTIFACTS, f"{self.id()}.expected.ppm"))
            raise AssertionError(f"{what}: share of pixels that differ from the expected card {shares}")
        other_share = self.different_share(self.last_shot, wrong, places["proof"])
        self.assertLessEqual(shares["proof"], PROOF_DIFFERENT_SHARE, f"{what}: the proof differs {shares}")
        self.assertGreater(other_share, PROOF_DIFFERENT_SHARE * 2,
                           f"{what}: a card of another check value would match as well ({other_share}, {shares})")

    def paper_pixels(self, shot):
        return paper_pixels(shot)

    def card_up(self, shot):
        return card_up(shot)

    def test_the_card_shows_the_draw_and_the_keys_take_it_down(self):
        app = self.start_counted()
        wheel = WheelGeometry(500, 500)
        fields = self.spin_to_line(1)
        self.assertEqual(fields[0], "1")
        self.assert_card(fields, "the card of draw 1")

        # Esc takes it down: the wheel shows, the prize drawn at the top.
        self.x.xdotool("key", "Escape")
        self.assert_fixtures_around(wheel, first=int(fields[3]) - 1, what="the wheel after Esc")
        self.assertEqual(len(self.record_lines(self.record())), 2, "Esc spun the wheel")
        # The next forward key spins, and its card shows the next line.
        fields = self.spin_to_line(2)
        self.assertEqual(fields[0], "2")
        self.assert_card(fields, "the card of draw 2")
        # A forward key takes it down without a spin; PageUp brings it back.
        self.x.xdotool("key", "Next")
        self.wait_for_frame(lambda s: not self.card_up(s), "the card taken down by PageDown")
        time.sleep(1)
        self.assertEqual(len(self.record_lines(self.record())), 3, "one press both closed the card and spun")
        self.x.xdotool("key", "Prior")
        self.assert_card(fields, "the card again by PageUp")

        # Voiding the draw takes its card down. The reason's field and 作废上一次
        # sit at the window's foot.
        window = self.open_record_window()
        g = app.geometry(window)
        app.click(g["width"] // 2, g["height"] - 55, wid=window)
        self.x.xdotool("type", "--delay", "30", "mistake")
        app.click(g["width"] - 52, g["height"] - 55, wid=window)
        box = wait_until(lambda: next((w for w in app.windows() if app.title(w) == "作废上一次"), None), 5,
                         "the void's question")
        self.focus(box)
        self.x.xdotool("key", "alt+y")
        wait_until(lambda: len(self.record_lines(self.record())) == 4, 5, "the void recorded")
        self.assertEqual(self.record_lines(self.record())[-1].split(",")[2], "作废")
        self.wait_for_frame(lambda s: not self.card_up(s), "the card taken down by the void")
        # Esc closes the record window and gives the keys back to the wheel.
        self.focus(window)
        self.x.xdotool("key", "Escape")
        wait_until(lambda: window not in app.windows(), 5, "the record window to close on Esc")
        # Under Wine with no window manager the X focus stays where Wine puts
        # it whatever the program activates: the keys' return is Linux's to see.
        if not UNDER_WINE:
            wait_until(lambda: self.x.xdotool("getwindowfocus", check=False) == str(app.main), 5,
                       "the keys back with the wheel")

    def open_record_window(self):
        app = self.app
        before = set(app.windows())
        self.open_from_menu_entry(MENU["抽奖记录"])
        return wait_until(lambda: next((w for w in app.windows() if w not in before and app.title(w) == "抽奖记录"),
                                       None), 5, "the record window")

    def test_switched_off_shows_none(self):
        self.start_counted(show={"card": "false"})
        fields = self.spin_to_line(1)
        time.sleep(1)
        wheel = WheelGeometry(500, 500)
        self.assert_fixtures_around(wheel, first=int(fields[3]) - 1, what="the wheel with no card")
        self.assertFalse(self.card_up(self.last_shot))
        self.x.xdotool("key", "Prior")
        time.sleep(1)
        self.assertFalse(self.card_up(self.shot()), "PageUp showed a card")

    def test_nothing_set_shows_none_and_writes_nothing(self):
        fixtures.make_default_pictures(self.workdir)
        before = sorted(os.listdir(self.workdir))
        app = self.start()
        wheel = WheelGeometry(500, 500)
        self.assert_fixtures_around(wheel, what="the default pictures")
        self.focus(app.main)
        self.x.xdotool("key", "Next")
        self.wait_until_still(wheel)
        time.sleep(1)
        self.assertFalse(self.card_up(self.shot()), "a card with nothing set")
        self.x.xdotool("key", "Prior")
        time.sleep(1)
        self.assertFalse(self.card_up(self.shot()), "PageUp showed a card")
        self.assertEqual(sorted(os.listdir(self.workdir)), before)


# The people of the list the end-to-end draw imports: two of one name told
# apart by their staff numbers, written as numbers (1001, not "1001.0").
PEOPLE = [("张伟", 1001), ("张伟", 1002), ("李娜", 1003), ("王芳", 1004), ("欧阳小明", 1005), ("刘洋", 1006),
          ("陈静", 1007), ("杨帆", 1008), ("赵敏", 1009), ("黄磊", 1010), ("周杰", 1011), ("吴昊", 1012)]
DRAWS = 10
ABSENT_AT = 3  # the draw whose winner is not there
# The roll's band across the wheel's middle: dark where the disc's sectors are bright.
BAND_POINTS = [(95, 250), (120, 240), (380, 260), (405, 250)]


class ParticipantsTest(WheelTestCase):
    """A list imported from an .xlsx through the menu, draws of its people
    with the names rolled and the winner on the card, one absent, and the
    winners exported and read back by a second program."""

    def openpyxl(self, script, *args):
        if not OPENPYXL_PYTHON:
            self.fail("WHEEL_OPENPYXL_PYTHON must name a python3 with openpyxl (tools/deps.sh --test installs it)")
        return subprocess.run([OPENPYXL_PYTHON, "-c", script, *args], check=True, capture_output=True,
                              text=True).stdout

    def band_up(self, shot):
        return all(sum(shot.pixel(x, y)) < 3 * 70 for x, y in BAND_POINTS)

    def new_window(self, before, title, timeout=10):
        app = self.app
        return wait_until(lambda: next((w for w in app.windows() if w not in before and app.title(w) == title), None),
                          timeout, f"the window {title}")

    def record_fields(self):
        path = os.path.join(self.workdir, "jilu.csv")
        return [line.split(",") for line in self.record_lines(path)[1:]] if os.path.exists(path) else []

    def expected_card(self, fields):
        tool = self.tool(CARDTOOL, "WHEEL_CARDTOOL")
        prize = int(fields[3]) - 1
        out = os.path.join(self.tmp, f"card{fields[0]}.ppm")
        env = dict(os.environ) if UNDER_WINE else dict(os.environ, QT_QPA_PLATFORM="offscreen")
        printed = subprocess.run([tool, "500", "500", out, fields[4], fixtures.PICTURES[prize][0], fields[0], fields[1],
                                  fields[10], f"--winner={fields[8]}", f"--detail={fields[9]}", "--masked"],
                                 cwd=self.workdir, env=env, check=True, capture_output=True, text=True).stdout
        with open(out, "rb") as f:
            return Image(f.read()), json.loads(printed)

    def assert_card_names(self, fields, what):
        """The card shows the winner of the line (masked), its prize and its
        proof, as drawn here; the whole card is not compared, 未到场 being a
        button of its own over it."""
        expected, places = self.expected_card(fields)
        time.sleep(CELEBRATION)
        shares = {}

        def matches(shot):
            for part in ("winner", "name", "proof"):
                shares[part] = CardTest.different_share(shot, expected, places[part])
            return all(share <= CARD_DIFFERENT_SHARE for share in shares.values())
        try:
            self.wait_for_frame(matches, what, timeout=5)
        except TimeoutError:
            if ARTIFACTS:
                expected.save(os.path.join(ARTIFACTS, f"{self.id()}.expected{fields[0]}.ppm"))
            self.fail(f"{what}: share of pixels that differ from the expected card {shares}")

    def import_list(self, book):
        """参与名单 from the menu, 导入文件 by its key, the file typed into the
        file dialog, 第二列 set to 工号, 隐去部分姓名 ticked, and the window closed."""
        app = self.app
        self.focus(app.main)
        window = self.open_from_menu(MENU["参与名单"], "参与名单")
        self.focus(window)
        before = set(app.windows())
        self.x.xdotool("key", "alt+i")
        dialog = self.new_window(before, "导入名单")
        self.focus(dialog)
        self.x.xdotool("key", "ctrl+a")
        # Under Wine the dialog is Wine's own Windows one, which takes a
        # Windows path and refuses a name with a slash: the file as the
        # program sees it, on Wine's drive Z:.
        self.x.xdotool("type", "--delay", "20", "Z:" + book.replace("/", "\\") if UNDER_WINE else book)
        self.x.xdotool("key", "Return")
        wait_until(lambda: dialog not in app.windows(), 10, "the file dialog to close")
        importing = self.new_window(before, "导入名单")
        self.focus(importing)
        # The second column is 工号, after 无 and 姓名; 确定 is the dialog's default button.
        self.x.xdotool("key", "--delay", "100", "alt+d", "Down", "Down", "Return")
        listed = os.path.join(self.workdir, "mingdan.csv")
        wait_until(lambda: os.path.exists(listed), 10, "mingdan.csv saved")
        with open(listed, encoding="utf-8-sig") as f:
            rows = [line.rstrip("\r\n") for line in f if line.strip()]
        self.assertEqual(rows, ["姓名,工号"] + [f"{name},{number}" for name, number in PEOPLE])
        self.focus(window)
        self.x.xdotool("key", "alt+m")
        ini = os.path.join(self.workdir, "peizhi.ini")
        wait_until(lambda: fixtures.read_prize_file(ini, section="participants").get("mask") == "true", 5,
                   "隐去部分姓名 kept")
        self.x.xdotool("key", "Escape")
        wait_until(lambda: window not in app.windows() or not self.app.geometry(window), 5, "the list's window to close")

    def export(self):
        """导出中奖名单 in 抽奖记录, this round, to the name it offers."""
        app = self.app
        self.focus(app.main)
        record = self.open_from_menu(MENU["抽奖记录"], "抽奖记录")
        x, y, width, height = self.placed(record)
        before = set(app.windows())
        # The button at the window's bottom left.
        self.x.xdotool("mousemove", "--window", record, 45, height - 22, "click", 1)
        which = self.new_window(before, "导出中奖名单")
        self.focus(which)
        before = set(app.windows())
        self.x.xdotool("key", "Return")  # 本轮, the default
        saving = wait_until(lambda: next((w for w in app.windows() if w not in before and w != which
                                          and app.title(w) == "导出中奖名单"), None), 10, "the file dialog")
        self.focus(saving)
        self.x.xdotool("key", "Return")  # 中奖名单.xlsx in the working folder
        exported = os.path.join(self.workdir, "中奖名单.xlsx")
        wait_until(lambda: os.path.exists(exported), 15, "the winners exported")
        return exported

    def test_a_list_from_xlsx_drawn_with_an_absent_and_exported(self):
        book = os.path.join(self.tmp, "people.xlsx")
        self.openpyxl("import sys, json, openpyxl\n"
                      "book = openpyxl.Workbook()\n"
                      "sheet = book.active\n"
                      "sheet.title = '名单'\n"
                      "for row in json.loads(sys.argv[2]):\n"
                      "    sheet.append(row)\n"
                      "book.save(sys.argv[1])\n", book, json.dumps([["姓名", "工号"]] + [list(p) for p in PEOPLE]))

        self.start_with_fixture_pictures()
        self.import_list(book)
        self.focus(self.app.main)
        winners = []
        absent = None
        for draw in range(1, DRAWS + 1):
            lines = len(self.record_fields())
            self.x.xdotool("key", "Next")
            self.wait_for_frame(self.band_up, f"draw {draw}: the names rolling", timeout=5)
            self.wait_for_frame(lambda s: not self.band_up(s), f"draw {draw}: the wheel turning after the roll",
                                timeout=10)
            wait_until(lambda: len(self.record_fields()) == lines + 1, SPIN_TIMEOUT, f"draw {draw} recorded")
            fields = self.record_fields()[-1]
            self.assertEqual(len(fields), 11, fields)
            self.assertEqual(fields[2], "抽奖")
            winner = (fields[8], int(fields[9]))
            self.assertIn(winner, PEOPLE)
            self.assertNotIn(winner, winners, "one person drawn twice in a round")
            self.assertNotEqual(winner, absent, "the absent drawn again")
            self.assert_card_names(fields, f"the card of draw {draw}")
            if draw == ABSENT_AT:
                # The blank key once only asks again; the second press says it.
                self.x.xdotool("key", "b")
                time.sleep(0.5)
                self.assertEqual(len(self.record_fields()), lines + 1, "未到场 taken by one press of B")
                self.x.xdotool("key", "b")
                wait_until(lambda: len(self.record_fields()) == lines + 2, 10, "the absent's draw taken back")
                void = self.record_fields()[-1]
                self.assertEqual((void[2], void[6], void[7], void[8], void[9]),
                                 ("作废", fields[0], "未到场", fields[8], fields[9]))
                self.wait_for_frame(lambda s: not card_up(s), "the card taken down by 未到场")
                absent = winner
            else:
                winners.append(winner)
                self.x.xdotool("key", "Next")
                self.wait_for_frame(lambda s: not card_up(s), f"draw {draw}: the card taken down")

        exported = self.export()
        sheets = json.loads(self.openpyxl("import sys, json, openpyxl\n"
                                          "book = openpyxl.load_workbook(sys.argv[1])\n"
                                          "print(json.dumps([[[None if c.value is None else str(c.value) for c in row]"
                                          " for row in sheet.iter_rows()] for sheet in book.worksheets]))\n", exported))
        voided = {f[6] for f in self.record_fields() if f[2] == "作废"}
        drawn = [f for f in self.record_fields() if f[2] == "抽奖" and f[0] not in voided]
        self.assertEqual(len(voided), 1)
        rows = sheets[0]
        self.assertEqual(rows[0], ["序号", "时间", "中奖人", "工号", "奖项", "奖品", "校验"])
        self.assertEqual(len(rows) - 1, DRAWS - 1, rows)
        # The time as a spreadsheet shows it: without the record's offset from UTC.
        for row, fields in zip(rows[1:], drawn):
            self.assertEqual(row, [fields[0], fields[1][:19], fields[8], fields[9], fields[3], fields[4], fields[10]])
        voids = sheets[1]
        self.assertEqual(len(voids), 2, voids)
        self.assertIn(absent[0], voids[1])
        self.assertIn("未到场", voids[1])


class ScreensTest(WheelTestCase):
    """A laptop and a projector: the menu's screens, one unplugged and plugged in again."""

    def setUp(self):
        why = xorgdummy.unavailable()
        if why:
            self.skipTest(why)
        super().setUp()
        self.x.stop()
        self.x = xorgdummy.XorgDummy()
        self.addCleanup(self.x.stop)

    def test_the_projector_entry_puts_the_wheel_full_screen_there(self):
        app = self.start_with_fixture_pictures()
        before = app.geometry(app.main)
        _, width, height = xorgdummy.PROJECTOR
        projector = (xorgdummy.LAPTOP[1], 0, width, height)
        two = self.menu_height()

        # The screens are the menu's last entries: the second is the last.
        self.take_menu_entry_from_bottom(1)
        wait_until(lambda: self.placed(app.main) == projector, 5, "the wheel full screen on the projector")
        self.assert_fixtures_around(WheelGeometry(width, height), what="the wheel on the projector")
        self.assert_ring_turns(WheelGeometry(width, height))

        # Unplugged: back on the laptop at its own size, not full screen, and
        # the menu one entry shorter.
        self.x.unplug_projector()
        wait_until(lambda: self.placed(app.main) == self.place_of(before), 5,
                   "the wheel back on the laptop")
        self.assert_fixtures_around(WheelGeometry(500, 500), what="the wheel back on the laptop")
        one = self.menu_height()
        self.assertGreater(two - one, 10, f"menu {two} px high with two screens, {one} px with one")

        # Plugged in again: listed again, and the wheel goes there again, then
        # to the laptop's screen by its own entry.
        self.x.plug_projector()
        wait_until(lambda: self.menu_height() == two, 5, "the projector listed again")
        self.take_menu_entry_from_bottom(1)
        wait_until(lambda: self.placed(app.main) == projector, 5, "the wheel on the projector again")
        self.take_menu_entry_from_bottom(2)
        laptop = (0, 0, xorgdummy.LAPTOP[1], xorgdummy.LAPTOP[2])
        wait_until(lambda: self.placed(app.main) == laptop, 5, "the wheel full screen on the laptop")
        self.assert_fixtures_around(WheelGeometry(*laptop[2:]), what="the wheel full screen on the laptop")

    def start_full_screen(self, screen):
        """The program, which comes up full screen on screen (name, width, height)."""
        self.app = App(self.x, BINARY, self.workdir, os.path.join(self.tmp, "app.log"))
        self.addCleanup(self.keep_artifacts)
        self.addCleanup(self.app.stop)
        self.app.main = self.app.window_of_size(screen[1], screen[2], FIRST_FRAME_TIMEOUT)
        return self.app

    def on_the_projector(self, app):
        _, width, height = xorgdummy.PROJECTOR
        projector = (xorgdummy.LAPTOP[1], 0, width, height)
        wait_until(lambda: self.placed(app.main) == projector, 5, "the wheel full screen on the projector")
        return WheelGeometry(width, height)

    def test_the_record_window_opens_on_the_screen_the_show_is_not_on(self):
        app = self.start_with_fixture_pictures()
        self.take_menu_entry_from_bottom(1)
        self.assert_fixtures_around(self.on_the_projector(app), what="the wheel on the projector")
        before = set(app.windows())
        self.open_from_menu_entry(MENU["抽奖记录"])
        window = wait_until(lambda: next((w for w in app.windows() if w not in before and app.title(w) == "抽奖记录"),
                                         None), 5, "the record window")
        x, y, width, height = self.placed(window)
        self.assertLess(x + width // 2, xorgdummy.LAPTOP[1], f"the record window at {x},{y} is on the projector")
        self.on_the_projector(app)
        # Esc closes it, and the wheel stays full screen where it is.
        self.focus(window)
        self.x.xdotool("key", "Escape")
        wait_until(lambda: window not in app.windows(), 5, "the record window to close on Esc")
        self.on_the_projector(app)

    def test_full_screen_at_start_brings_the_wheel_back_on_the_projector(self):
        app = self.start_with_fixture_pictures()
        self.take_menu_entry_from_bottom(1)
        self.on_the_projector(app)
        self.open_from_menu_entry(MENU["启动时全屏"])
        ini = os.path.join(self.workdir, "peizhi.ini")
        wait_until(lambda: fixtures.read_prize_file(ini, section="show").get("fullScreenAtStart") == "true", 5,
                   "启动时全屏 kept")
        shown = fixtures.read_prize_file(ini, section="show")
        self.assertEqual(shown.get("screen"), xorgdummy.PROJECTOR[0])

        app.stop()
        app = self.start_full_screen(xorgdummy.PROJECTOR)
        self.assert_fixtures_around(self.on_the_projector(app), what="the wheel back on the projector")
        self.assert_ring_turns(WheelGeometry(*xorgdummy.PROJECTOR[1:]))

        # The projector gone, the next start is full screen on the laptop.
        app.stop()
        self.x.unplug_projector()
        app = self.start_full_screen(xorgdummy.LAPTOP)
        laptop = (0, 0, xorgdummy.LAPTOP[1], xorgdummy.LAPTOP[2])
        wait_until(lambda: self.placed(app.main) == laptop, 5, "the wheel full screen on the laptop")

    def open_menu(self):
        app = self.app
        before = set(app.windows())
        self.x.xdotool("mousemove", "--window", app.main, 250, 250)
        self.x.xdotool("click", 3)
        return wait_until(lambda: next((w for w in app.windows() if w not in before), None), 5, "the menu")

    def menu_height(self):
        menu = self.open_menu()
        height = self.app.geometry(menu)["height"]
        self.x.xdotool("key", "Escape")
        wait_until(lambda: menu not in self.app.windows(), 5, "the menu to close")
        return height

    def take_menu_entry_from_bottom(self, entry):
        """The entry-th entry from the bottom: a menu opened has none chosen,
        and Up goes round to its last."""
        menu = self.open_menu()
        time.sleep(0.3)
        self.x.xdotool("key", "--delay", "50", *(["Up"] * entry), "Return")
        wait_until(lambda: menu not in self.app.windows(), 5, "the menu to close")


if __name__ == "__main__":
    unittest.main(verbosity=2)
