# SPDX-License-Identifier: GPL-3.0-or-later
"""Hostile prize files and prize pictures, made on the spot.

Each builder writes into a working folder and returns nothing; the files are
deterministic (seeded garbage), so a failing case can be rebuilt exactly.
"""

import os
import random
import struct
import subprocess
import zlib

import fixtures

MEBIBYTE = 1 << 20


def garbage(size, seed):
    return random.Random(seed).randbytes(size)


def _png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def png(width, height, idat, colour_type=6, bit_depth=8):
    header = struct.pack(">IIBBBBB", width, height, bit_depth, colour_type, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + _png_chunk(b"IHDR", header) + _png_chunk(b"IDAT", idat)
            + _png_chunk(b"IEND", b""))


def png_bomb(side):
    """A real grey PNG of side x side black pixels: a few hundred KiB on disk,
    side * side bytes once decoded."""
    packer = zlib.compressobj(9)
    row = bytes(side + 1)  # filter byte 0, then black pixels
    chunks = [packer.compress(row) for _ in range(side)]
    chunks.append(packer.flush())
    return png(side, side, b"".join(chunks), colour_type=0)


def real_picture(path, fmt, rgb=(10, 200, 30), side=64):
    """The bytes of a solid picture in format fmt, written to path."""
    fixtures.solid_picture(path + "." + fmt, rgb, [], side)
    os.rename(path + "." + fmt, path)


def jpeg_announcing(path, width, height):
    """A small real JPEG whose frame header claims width x height."""
    tmp = path + ".tmp.jpg"
    subprocess.run(["convert", "-size", "16x16", "xc:red", tmp], check=True)
    with open(tmp, "rb") as f:
        data = bytearray(f.read())
    os.remove(tmp)
    sof = data.index(b"\xff\xc0")
    data[sof + 5:sof + 9] = struct.pack(">HH", height, width)
    with open(path, "wb") as f:
        f.write(bytes(data))


def write(path, data):
    os.makedirs(os.path.dirname(path) or ".", exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def truncated_png(path):
    real_picture(path, "png", side=256)
    with open(path, "rb") as f:
        data = f.read()
    write(path, data[:len(data) // 3])


def pictures_set_one(workdir):
    """Eight broken or oversized pictures: garbage, truncated, a decompression
    bomb, enormous announced sizes, and the wrong extension both ways."""
    pic = os.path.join(workdir, "pic")
    os.makedirs(pic, exist_ok=True)
    write(os.path.join(pic, "0.png"), garbage(64 * 1024, 0))
    truncated_png(os.path.join(pic, "1.png"))
    write(os.path.join(pic, "2.png"), png_bomb(20000))
    write(os.path.join(pic, "3.png"), png(100000, 100000, zlib.compress(bytes(1000))))
    jpeg_announcing(os.path.join(pic, "4.jpg"), 65000, 65000)
    real_picture(os.path.join(pic, "5.png"), "gif", (0, 0, 255))   # a GIF under .png
    real_picture(os.path.join(pic, "6.jpg"), "png", (255, 0, 255))  # a PNG under .jpg
    write(os.path.join(pic, "7.bmp"), b"BM" + struct.pack("<IHHI", 54, 0, 0, 54)
          + struct.pack("<IiiHHIIiiII", 40, 60000, -60000, 1, 32, 0, 0, 0, 0, 0, 0))
    fixtures.write_prize_file(workdir, pictures=["pic/0.png", "pic/1.png", "pic/2.png", "pic/3.png",
                                                 "pic/4.jpg", "pic/5.png", "pic/6.jpg", "pic/7.bmp"])


# Prize slots whose picture must still show, by its colour: a GIF or PNG
# under another format's extension is read by its content.
pictures_set_one.expect = {5: (0, 0, 255), 6: (255, 0, 255)}


def pictures_set_two(workdir):
    """Things that are not ordinary pictures at all: a folder, a pipe, a
    device, a dangling link, an empty file, a huge sparse file, a JPEG that
    stops after its header, and a path a megabyte long."""
    pic = os.path.join(workdir, "pic")
    os.makedirs(os.path.join(pic, "0.png"))
    os.mkfifo(os.path.join(pic, "1.png"))
    os.symlink("/dev/zero", os.path.join(pic, "2.png"))
    os.symlink("nowhere/at/all.png", os.path.join(pic, "3.png"))
    write(os.path.join(pic, "4.png"), b"")
    with open(os.path.join(pic, "5.png"), "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.truncate(4 << 30)  # 4 GiB, sparse
    jpeg_announcing(os.path.join(pic, "6.jpg"), 65000, 65000)
    with open(os.path.join(pic, "6.jpg"), "r+b") as f:
        f.truncate(200)
    long_path = "pic/" + "x" * MEBIBYTE + ".png"
    fixtures.write_prize_file(workdir, pictures=["pic/0.png", "pic/1.png", "pic/2.png", "pic/3.png",
                                                 "pic/4.png", "pic/5.png", "pic/6.jpg", long_path])


def ini_text(workdir, text):
    write(os.path.join(workdir, "peizhi.ini"), text.encode("utf-8"))


def font_size(value):
    return lambda workdir: ini_text(workdir, f"[text]\nfontSize={value}\n")


def megabyte_names(workdir):
    lines = ["[text]"]
    for k in range(4):
        lines.append(f"val_t{k}=" + chr(ord("A") + k) * MEBIBYTE)
    lines.append("val_t4=" + "\\x534e" * (MEBIBYTE // 6))  # a megabyte of escaped Chinese
    ini_text(workdir, "\n".join(lines) + "\n")


def longest_editor_names(workdir):
    """Eight names as long as the settings window's line editors hold."""
    fixtures.make_default_pictures(workdir)
    fixtures.write_prize_file(workdir, names=["A" * 32767] * 8)  # one unbreakable word each


def many_keys(workdir):
    body = "".join(f"[s{i}]\nk{i}=v{i}\n" for i in range(200000))
    ini_text(workdir, body + "[text]\nfontSize=20\n")


def truncated_ini(workdir):
    ini_text(workdir, '[text]\nval_t0="half a quote\nval_t1=\\x4e\nval_p0=@ByteArray(\nfontSize=1')


def ini_garbage(workdir):
    write(os.path.join(workdir, "peizhi.ini"), garbage(256 * 1024, 1))


def ini_directory(workdir):
    os.makedirs(os.path.join(workdir, "peizhi.ini", "inside"))


def ini_fifo(workdir):
    os.mkfifo(os.path.join(workdir, "peizhi.ini"))


def ini_device(workdir):
    os.symlink("/dev/zero", os.path.join(workdir, "peizhi.ini"))


def ini_dangling(workdir):
    os.symlink("gone/peizhi.ini", os.path.join(workdir, "peizhi.ini"))


def ini_huge(workdir):
    with open(os.path.join(workdir, "peizhi.ini"), "wb") as f:
        f.write(b"[text]\nfontSize=20\n")
        f.truncate(3 << 30)  # 3 GiB of NUL bytes after it, sparse


def control(workdir):
    fixtures.make_default_pictures(workdir)


# name, builder; every case also gets the sample pictures it does not replace.
CASES = [
    ("control", control),
    ("pictures: garbage, truncated, bomb, huge sizes, wrong extensions", pictures_set_one),
    ("pictures: folder, pipe, device, dangling link, empty, sparse 4 GiB, cut JPEG, 1 MiB path",
     pictures_set_two),
    ("prize file: fontSize 2147483647", font_size("2147483647")),
    ("prize file: fontSize -2147483648", font_size("-2147483648")),
    ("prize file: fontSize -5", font_size("-5")),
    ("prize file: fontSize 99999999999", font_size("99999999999")),
    ("prize file: megabyte names", megabyte_names),
    ("prize file: eight names of 32767 characters", longest_editor_names),
    ("prize file: 200000 sections", many_keys),
    ("prize file: truncated mid-value", truncated_ini),
    ("prize file: 256 KiB of garbage", ini_garbage),
    ("prize file: a folder", ini_directory),
    ("prize file: a pipe", ini_fifo),
    ("prize file: link to /dev/zero", ini_device),
    ("prize file: dangling link", ini_dangling),
    ("prize file: 3 GiB sparse", ini_huge),
]
