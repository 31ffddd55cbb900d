# SPDX-License-Identifier: GPL-3.0-or-later
"""Where the wheel draws what, in window pixels, and what colours to expect.

The rectangles come from the program's own geometry: the wheelgeometry tool,
built with the tests and named by $WHEEL_GEOMETRY, prints them for a window
size and label font size (tests/support/wheelgeometrytool.cpp).
"""

import colorsys
import functools
import json
import math
import os
import subprocess
from collections import namedtuple

SECTORS = 8
SECTOR_DEGREES = 45
LABEL_COLOUR = (0, 160, 230)

# The sector disc's colours clockwise from the top, as hue ranges in degrees.
SECTOR_HUES = {
    "cyan": (165, 200),
    "deep pink": (300, 350),
    "green": (85, 160),
    "yellow": (40, 70),
}
SECTOR_COLOURS = ["cyan", "deep pink", "green", "yellow"] * 2


Rect = namedtuple("Rect", "x y width height")


@functools.lru_cache(maxsize=None)
def computed(width, height, font_size=None):
    """The program's geometry for the window size, as the tool prints it."""
    tool = os.environ.get("WHEEL_GEOMETRY", "")
    if not tool or not os.access(tool, os.X_OK):
        raise RuntimeError(f"WHEEL_GEOMETRY must name the built wheelgeometry tool, got {tool!r}")
    args = [tool, str(width), str(height)] + ([] if font_size is None else [str(font_size)])
    return json.loads(subprocess.run(args, check=True, capture_output=True, text=True).stdout)


def rotate(x, y, degrees):
    """Turns a point about the centre clockwise on screen (y grows downwards)."""
    a = math.radians(degrees)
    return (x * math.cos(a) - y * math.sin(a), x * math.sin(a) + y * math.cos(a))


class WheelGeometry:
    def __init__(self, width, height, font_size=None):
        data = computed(width, height, font_size)
        self.cx = data["centre"]["x"]
        self.cy = data["centre"]["y"]
        self.s = float(data["wheelSize"])
        self.ring, self.disc, self.badge, self.pointer, self.picture, self.name_band = (
            Rect(**data[name]) for name in ("ring", "disc", "badge", "pointer", "picture", "nameBand"))

    def to_window(self, x, y):
        return self.cx + x, self.cy + y

    @property
    def picture_side(self):
        return self.picture.width

    @property
    def badge_radius(self):
        return self.badge.width / 2

    @property
    def disc_radius(self):
        return self.disc.width / 2

    @property
    def ring_radius(self):
        return self.ring.width / 2

    def picture_centre(self, angle):
        """Centre of the prize picture drawn at angle degrees from the top."""
        side = self.picture_side
        x = self.picture.x + side / 2
        y = self.picture.y + side / 2
        return self.to_window(*rotate(x, y, angle))

    def picture_points(self, angle, inset=0.3):
        """Points well inside the turned picture square, for sampling."""
        side = self.picture_side
        points = []
        for fx in (inset, 0.5, 1 - inset):
            for fy in (inset, 0.5, 1 - inset):
                points.append(self.to_window(*rotate(self.picture.x + fx * side, self.picture.y + fy * side,
                                                     angle)))
        return points

    def sector_sample(self, k, angle_offset=0):
        """A point of plain disc colour on the middle line of sector k: midway
        between the badge and the inner edge of the prize pictures."""
        r = (self.badge_radius - (self.picture.y + self.picture.height)) / 2
        return self.to_window(*rotate(0, -r, SECTOR_DEGREES * k + angle_offset))

    def disc_grid(self, step=6, radius_factor=0.38):
        """Window points inside the disc, clear of the ring of lights."""
        r = self.s * radius_factor
        n = int(r / step)
        return [self.to_window(i * step, j * step)
                for i in range(-n, n + 1) for j in range(-n, n + 1)
                if (i * step) ** 2 + (j * step) ** 2 <= r * r]

    def ring_band_points(self, count=144):
        """Points on the middle of the ring of lights, outside the disc."""
        r = (self.disc_radius + self.ring_radius) / 2 + 1
        return [self.to_window(*rotate(0, -r, 360 * i / count)) for i in range(count)]


def hue_saturation_value(rgb):
    h, s, v = colorsys.rgb_to_hsv(*(c / 255 for c in rgb))
    return h * 360, s, v


def colour_name(rgb):
    """The sector colour a pixel shows, or None when it is none of them."""
    h, s, v = hue_saturation_value(rgb)
    if s < 0.35 or v < 0.35:
        return None
    for name, (low, high) in SECTOR_HUES.items():
        if low <= h <= high:
            return name
    return None


def close(rgb, expected, tolerance):
    return all(abs(a - b) <= tolerance for a, b in zip(rgb, expected))


def luminance(rgb):
    r, g, b = rgb
    return 0.299 * r + 0.587 * g + 0.114 * b
