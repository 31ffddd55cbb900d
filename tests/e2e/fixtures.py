# SPDX-License-Identifier: GPL-3.0-or-later
"""Prize pictures and prize files for the end-to-end tests."""

import os
import struct
import subprocess

# One solid colour per prize, each far from the others and from the sector
# colours, in eight different image formats (the file's real format, named by
# its usual extension).
PICTURES = [
    ("pic/0.png", (220, 30, 30), []),
    ("pic/1.jpg", (30, 60, 210), ["-quality", "95"]),
    ("pic/2.gif", (255, 140, 0), []),
    ("pic/3.bmp", (110, 20, 150), []),
    ("pic/4.tiff", (120, 70, 20), []),
    ("pic/5.webp", (128, 128, 128), ["-define", "webp:lossless=true"]),
    ("pic/6.tga", (250, 250, 250), None),  # written by tga_picture()
    ("pic/7.ico", (20, 100, 100), []),
]
PICTURE_SIDE = 64
# The name every prize has until the operator names it.
DEFAULT_NAME = "华丽登场"
# JPEG may shift a solid colour by a few levels; the others are exact.
COLOUR_TOLERANCE = 24


def tga_picture(path, rgb, side=PICTURE_SIDE):
    """An uncompressed true-colour TGA with the version 2 footer, the kind Qt
    reads (ImageMagick writes no footer, and grey colours as a grey map)."""
    header = struct.pack("<BBBHHBHHHHBB", 0, 0, 2, 0, 0, 0, 0, 0, side, side, 24, 0)
    pixels = bytes((rgb[2], rgb[1], rgb[0])) * (side * side)
    footer = struct.pack("<II", 0, 0) + b"TRUEVISION-XFILE.\0"
    with open(path, "wb") as f:
        f.write(header + pixels + footer)


def solid_picture(path, rgb, extra=(), side=PICTURE_SIDE):
    os.makedirs(os.path.dirname(path) or ".", exist_ok=True)
    if extra is None:
        tga_picture(path, rgb, side)
        return
    colour = "rgb(%d,%d,%d)" % rgb
    subprocess.run(["convert", "-size", f"{side}x{side}", f"xc:{colour}", *extra, path],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=30)


def make_eight_format_pictures(workdir):
    for name, rgb, extra in PICTURES:
        solid_picture(os.path.join(workdir, name), rgb, extra)


def make_default_pictures(workdir):
    """Solid PNGs at the default paths ./pic/0.png to ./pic/7.png."""
    for k, (_, rgb, _) in enumerate(PICTURES):
        solid_picture(os.path.join(workdir, f"pic/{k}.png"), rgb)


def write_prize_file(workdir, pictures=None, names=None, font_size=None, draw=None, show=None):
    """Writes ./peizhi.ini by hand, as an operator might (plain ASCII values);
    draw, show: the keys of the draw's and the show's own sections, if any."""
    lines = (["[draw]"] + [f"{key}={value}" for key, value in draw.items()] if draw else [])
    lines += (["[show]"] + [f"{key}={value}" for key, value in show.items()] if show else []) + ["[text]"]
    for k in range(8):
        if names is not None:
            lines.append(f"val_t{k}={names[k]}")
        if pictures is not None:
            lines.append(f"val_p{k}={pictures[k]}")
    if font_size is not None:
        lines.append(f"fontSize={font_size}")
    path = os.path.join(workdir, "peizhi.ini")
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")
    return path


def write_hand_edited_prize_file(workdir, names, pictures, encoding):
    """./peizhi.ini as an operator saves it from a text editor: names typed
    in Chinese, a comment, Windows line ends, in the given encoding. UTF-16
    ("utf-16-le" or "utf-16-be") comes behind its byte-order mark, as Notepad
    saves "Unicode" and "Unicode big endian"."""
    lines = ["; 奖品 (edited by hand)", "[text]"]
    for k in range(8):
        lines.append(f"val_t{k}={names[k]}")
        lines.append(f"val_p{k}={pictures[k]}")
    lines.append("fontSize=16")
    text = "\r\n".join(lines) + "\r\n"
    if encoding.startswith("utf-16"):
        text = "\ufeff" + text
    path = os.path.join(workdir, "peizhi.ini")
    with open(path, "wb") as f:
        f.write(text.encode(encoding))
    return path


def program_prize_file(names, pictures, font_size):
    """The bytes the program writes for these prizes, on every system: the
    seventeen keys in the order of their names, values escaped."""
    lines = ["[text]", f"fontSize={font_size}"]
    lines += [f"val_p{k}={escape_ini_value(pictures[k])}" for k in range(8)]
    lines += [f"val_t{k}={escape_ini_value(names[k])}" for k in range(8)]
    return ("\n".join(lines) + "\n").encode("ascii")


def escape_ini_value(text):
    """A value of letters, digits and characters outside ASCII as the program
    writes it: each character from DEL on as \\x and its hex code, and a hex
    digit right after such an escape escaped too."""
    out, after_escape = [], False
    for ch in text:
        if ord(ch) > 0xFFFF:
            raise ValueError("characters outside the BMP take two escapes")
        if ord(ch) >= 0x7F or (after_escape and ch in _HEX):
            out.append("\\x%x" % ord(ch))
            after_escape = True
        else:
            out.append(ch)
            after_escape = False
    return "".join(out)


_SIMPLE_ESCAPES = {"a": "\a", "b": "\b", "f": "\f", "n": "\n", "r": "\r", "t": "\t",
                   "v": "\v", '"': '"', "'": "'", "\\": "\\", "?": "?", ";": ";", ",": ","}
_HEX = "0123456789abcdefABCDEF"


def _unescape_ini_value(raw):
    """One value as QSettings' INI format reads it; a list reads as None."""
    raw = raw.strip()
    out, parts, i, quoted = [], [], 0, False
    while i < len(raw):
        ch = raw[i]
        if ch == '"':
            quoted = not quoted
            i += 1
        elif ch == "\\" and i + 1 < len(raw):
            nxt = raw[i + 1]
            if nxt == "x":
                j = i + 2
                while j < len(raw) and raw[j] in _HEX:
                    j += 1
                out.append(chr(int(raw[i + 2:j] or "0", 16) & 0xFFFF))
                i = j
            elif nxt in "01234567":
                j = i + 1
                while j < len(raw) and raw[j] in "01234567":
                    j += 1
                out.append(chr(int(raw[i + 1:j], 8) & 0xFFFF))
                i = j
            else:
                out.append(_SIMPLE_ESCAPES.get(nxt, nxt))
                i += 2
        elif ch == "," and not quoted:
            parts.append("".join(out).strip())
            out = []
            i += 1
        else:
            out.append(ch)
            i += 1
    if parts:
        return None
    text = "".join(out)
    return text[1:] if text.startswith("@@") else text


def read_prize_file(path, section="text"):
    """One section of a prize file ("text", the prizes, by default): key -> value text."""
    values, current = {}, None
    with open(path, "rb") as f:
        for line in f.read().decode("utf-8").splitlines():
            line = line.strip()
            if not line or line.startswith(";"):
                continue
            if line.startswith("[") and line.endswith("]"):
                current = line[1:-1]
                continue
            key, sep, raw = line.partition("=")
            if sep and current == section:
                values[key.strip()] = _unescape_ini_value(raw)
    return values


def tagged_jpeg(path, top_rgb, bottom_rgb, orientation, side=PICTURE_SIDE):
    """A JPEG stored as two bands, top_rgb over bottom_rgb, with an EXIF
    orientation tag, as phones write them: viewers show it turned."""
    os.makedirs(os.path.dirname(path) or ".", exist_ok=True)
    stored = subprocess.run(
        ["convert", "-size", f"{side}x{side // 2}", "xc:rgb(%d,%d,%d)" % top_rgb,
         "-size", f"{side}x{side // 2}", "xc:rgb(%d,%d,%d)" % bottom_rgb, "-append",
         "-quality", "95", "jpeg:-"],
        check=True, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=30).stdout
    assert stored[:2] == b"\xff\xd8"
    # A big-endian TIFF block with one entry: Orientation (0x0112), a SHORT.
    tiff = (b"MM\x00\x2a" + struct.pack(">I", 8) + struct.pack(">H", 1)
            + struct.pack(">HHIHH", 0x0112, 3, 1, orientation, 0) + struct.pack(">I", 0))
    payload = b"Exif\x00\x00" + tiff
    app1 = b"\xff\xe1" + struct.pack(">H", len(payload) + 2) + payload
    with open(path, "wb") as f:
        f.write(stored[:2] + app1 + stored[2:])


def large_noise_picture(path, side=4096):
    """A camera-sized WebP of random pixels: slow to decode, whatever the reader."""
    os.makedirs(os.path.dirname(path) or ".", exist_ok=True)
    subprocess.run(["convert", "-size", f"{side}x{side}", "xc:gray", "+noise", "Random", "-quality", "50", path],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=120)
