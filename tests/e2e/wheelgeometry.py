"""Where the wheel draws what, in window pixels, and what colours to expect.

The factors are the renderer's own scale constants; all double-to-int
conversions truncate toward zero, as the renderer does.
"""

import colorsys
import math

RING_FACTOR = 0.9555555555555556
DISC_FACTOR = 0.8666666666666667
BADGE_FACTOR = 0.24444444444444444
POINTER_FACTOR = 0.044444444444444446
POINTER_LIFT = 3.8
ICON_FACTOR = 0.12984444444444446
ICON_X_FACTOR = -0.06491111111111111
ICON_Y_FACTOR = -0.3074222222222222
TEXT_X_FACTOR = -0.13333333333333333
TEXT_Y_FACTOR = -0.38964444444444446
TEXT_WIDTH_FACTOR = 0.26666666666666666

SECTORS = 8
SECTOR_DEGREES = 45
# Between the badge (radius 0.122 S) and the inner edge of the prize
# pictures (0.178 S) the disc shows its plain sector colour.
SECTOR_SAMPLE_RADIUS = 0.15
LABEL_COLOUR = (0, 160, 230)

# The sector disc's colours clockwise from the top, as hue ranges in degrees.
SECTOR_HUES = {
    "cyan": (165, 200),
    "deep pink": (300, 350),
    "green": (85, 160),
    "yellow": (40, 70),
}
SECTOR_COLOURS = ["cyan", "deep pink", "green", "yellow"] * 2


def trunc(value):
    return int(value)


def rotate(x, y, degrees):
    """Turns a point about the centre clockwise on screen (y grows downwards)."""
    a = math.radians(degrees)
    return (x * math.cos(a) - y * math.sin(a), x * math.sin(a) + y * math.cos(a))


class WheelGeometry:
    def __init__(self, width, height):
        self.cx = width // 2
        self.cy = height // 2
        self.s = float(min(width, height))

    def to_window(self, x, y):
        return self.cx + x, self.cy + y

    @property
    def picture_side(self):
        return trunc(self.s * ICON_FACTOR)

    @property
    def badge_radius(self):
        return trunc(self.s * BADGE_FACTOR) / 2

    @property
    def disc_radius(self):
        return trunc(self.s * DISC_FACTOR) / 2

    @property
    def ring_radius(self):
        return trunc(self.s * RING_FACTOR) / 2

    def picture_centre(self, angle):
        """Centre of the prize picture drawn at angle degrees from the top."""
        side = self.picture_side
        x = trunc(self.s * ICON_X_FACTOR) + side / 2
        y = trunc(self.s * ICON_Y_FACTOR) + side / 2
        return self.to_window(*rotate(x, y, angle))

    def picture_points(self, angle, inset=0.3):
        """Points well inside the turned picture square, for sampling."""
        side = self.picture_side
        left = trunc(self.s * ICON_X_FACTOR)
        top = trunc(self.s * ICON_Y_FACTOR)
        points = []
        for fx in (inset, 0.5, 1 - inset):
            for fy in (inset, 0.5, 1 - inset):
                points.append(self.to_window(*rotate(left + fx * side, top + fy * side, angle)))
        return points

    def sector_sample(self, k, angle_offset=0):
        """A point of plain disc colour on the middle line of sector k."""
        r = self.s * SECTOR_SAMPLE_RADIUS
        return self.to_window(*rotate(0, -r, SECTOR_DEGREES * k + angle_offset))

    def pointer_rect(self):
        p = self.s * POINTER_FACTOR
        left, top = trunc(-(p * 0.5)), trunc(-(p * POINTER_LIFT))
        return left, top, trunc(p), trunc(p + p)

    def name_band(self):
        left = trunc(self.s * TEXT_X_FACTOR)
        top = trunc(self.s * TEXT_Y_FACTOR)
        return left, top, trunc(self.s * TEXT_WIDTH_FACTOR)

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
