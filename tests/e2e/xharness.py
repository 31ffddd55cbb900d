# SPDX-License-Identifier: GPL-3.0-or-later
"""Runs the real program on a private X server and looks at its windows.

Standard library only; the X tools come from the test packages (Xvfb,
xdotool, ImageMagick's import, xwininfo). Every child process is tied to
this one: it gets SIGKILL when the driver dies, however it dies, and the
normal path stops it by its process id.
"""

import ctypes
import os
import select
import signal
import subprocess
import time

PR_SET_PDEATHSIG = 1
POLL_INTERVAL = 0.05  # s between two looks while waiting for something


def _die_with_parent():
    libc = ctypes.CDLL(None, use_errno=True)
    libc.prctl(PR_SET_PDEATHSIG, signal.SIGKILL)


def wait_until(predicate, timeout, what, interval=POLL_INTERVAL):
    """Polls predicate until it returns something truthy; returns that value."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise TimeoutError(f"gave up after {timeout} s waiting for {what}")
        time.sleep(interval)


def stop_process(proc, grace=3.0):
    if proc is None or proc.poll() is not None:
        return
    proc.terminate()
    try:
        proc.wait(grace)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()


class XServer:
    """An Xvfb on the first free display number (it picks one itself)."""

    def __init__(self, width=1600, height=1000):
        read_end, write_end = os.pipe()
        self.proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{width}x{height}x24",
             "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_end,), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL, preexec_fn=_die_with_parent)
        os.close(write_end)
        try:
            self.display = ":" + self._read_display_number(read_end)
        except BaseException:
            stop_process(self.proc)
            raise
        finally:
            os.close(read_end)
        self.env = dict(os.environ, DISPLAY=self.display)

    def _read_display_number(self, fd, timeout=15.0):
        text = b""
        deadline = time.monotonic() + timeout
        while not text.endswith(b"\n"):
            left = deadline - time.monotonic()
            if left <= 0 or self.proc.poll() is not None:
                raise RuntimeError("Xvfb did not start")
            ready, _, _ = select.select([fd], [], [], left)
            if ready:
                chunk = os.read(fd, 16)
                if not chunk:
                    raise RuntimeError("Xvfb closed its display pipe")
                text += chunk
        return text.decode().strip()

    def stop(self):
        stop_process(self.proc)

    def run(self, *args, check=True, timeout=10):
        return subprocess.run(args, env=self.env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                              timeout=timeout, check=check)

    def xdotool(self, *args, check=True):
        return self.run("xdotool", *[str(a) for a in args], check=check).stdout.decode().strip()

    def bind_characters(self, text):
        """Puts each non-ASCII character of text on a free key.

        xdotool would bind such a character to a spare key just for the
        keystroke and undo it right after; a program that re-reads the
        keyboard map after that sees an empty key and the character is
        lost. Bound here, before the program starts, the keys stay put.
        """
        wanted = sorted({ch for ch in text if ord(ch) > 0x7E})
        free = []
        for line in self.run("xmodmap", "-pke").stdout.decode().splitlines():
            code, _, symbols = line.partition("=")
            if not symbols.strip():
                free.append(int(code.split()[1]))
        if len(free) < len(wanted):
            raise RuntimeError(f"only {len(free)} free keys for {len(wanted)} characters")
        commands = []
        for code, ch in zip(free, wanted):
            commands += ["-e", f"keycode {code} = U{ord(ch):04X}"]
        if commands:
            self.run("xmodmap", *commands)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.stop()


class Image:
    """An RGB picture read from a binary PPM (P6) as ImageMagick writes it."""

    def __init__(self, ppm):
        fields = []
        pos = 0
        while len(fields) < 4:
            while ppm[pos:pos + 1].isspace():
                pos += 1
            if ppm[pos:pos + 1] == b"#":
                pos = ppm.index(b"\n", pos)
                continue
            end = pos
            while not ppm[end:end + 1].isspace():
                end += 1
            fields.append(ppm[pos:end])
            pos = end
        if fields[0] != b"P6" or fields[3] != b"255":
            raise ValueError("not an 8-bit binary PPM")
        self.width, self.height = int(fields[1]), int(fields[2])
        self.data = ppm[pos + 1:pos + 1 + 3 * self.width * self.height]

    def pixel(self, x, y):
        i = 3 * (int(y) * self.width + int(x))
        return tuple(self.data[i:i + 3])

    def patch(self, x, y, radius=2):
        """The pixels of a small square around (x, y) inside the picture."""
        x, y = int(round(x)), int(round(y))
        return [self.pixel(px, py)
                for py in range(max(0, y - radius), min(self.height, y + radius + 1))
                for px in range(max(0, x - radius), min(self.width, x + radius + 1))]

    def median(self, x, y, radius=2):
        pixels = self.patch(x, y, radius)
        return tuple(sorted(p[c] for p in pixels)[len(pixels) // 2] for c in range(3))

    def save(self, path):
        with open(path, "wb") as f:
            f.write(b"P6\n%d %d\n255\n" % (self.width, self.height) + self.data)


class App:
    """The program under test, started in its own working folder."""

    def __init__(self, xserver, binary, workdir, log_path, extra_env=None, args=()):
        self.x = xserver
        self.workdir = workdir
        self.log_path = log_path
        env = dict(xserver.env, QT_QPA_PLATFORM="xcb", LC_ALL="C.UTF-8",
                   XDG_RUNTIME_DIR=os.path.dirname(log_path))
        env.pop("QT_QPA_PLATFORMTHEME", None)
        # No session bus but one a test gives: the desktop's would see its calls.
        env.pop("DBUS_SESSION_BUS_ADDRESS", None)
        env.update(extra_env or {})
        self._log = open(log_path, "wb")
        self.proc = subprocess.Popen([os.path.abspath(binary), *args], cwd=workdir, env=env, stdin=subprocess.DEVNULL,
                                     stdout=self._log, stderr=subprocess.STDOUT,
                                     preexec_fn=_die_with_parent)
        self.main = None

    @property
    def pid(self):
        return self.proc.pid

    def alive(self):
        return self.proc.poll() is None

    def stop(self):
        stop_process(self.proc)
        self._log.close()

    def log_tail(self, limit=3000):
        try:
            with open(self.log_path, "rb") as f:
                f.seek(0, os.SEEK_END)
                f.seek(max(0, f.tell() - limit))
                return f.read().decode(errors="replace")
        except OSError:
            return ""

    def windows(self):
        """Ids of the program's mapped top-level windows."""
        if not self.alive():
            raise RuntimeError(f"the program exited with {self.proc.returncode}:\n{self.log_tail()}")
        out = self.x.xdotool("search", "--onlyvisible", "--pid", self.pid, check=False)
        return [int(w) for w in out.split()]

    def window_of_size(self, width, height, timeout=10.0):
        def find():
            for wid in self.windows():
                g = self.geometry(wid)
                if g and (g["width"], g["height"]) == (width, height):
                    return wid
            return None
        return wait_until(find, timeout, f"a {width}x{height} window")

    def wait_main_window(self, timeout=15.0):
        self.main = self.window_of_size(500, 500, timeout)
        return self.main

    def geometry(self, wid):
        result = self.x.run("xwininfo", "-id", str(wid), check=False)
        if result.returncode != 0:
            return None
        info = {}
        for line in result.stdout.decode(errors="replace").splitlines():
            key, _, value = line.strip().partition(":")
            info[key] = value.strip()
        return {"x": int(info["Absolute upper-left X"]), "y": int(info["Absolute upper-left Y"]),
                "width": int(info["Width"]), "height": int(info["Height"]),
                "viewable": info.get("Map State") == "IsViewable"}

    def title(self, wid):
        return self.x.xdotool("getwindowname", wid)

    def screenshot(self, wid=None):
        wid = self.main if wid is None else wid
        ppm = self.x.run("import", "-silent", "-window", str(wid), "-depth", "8", "ppm:-").stdout
        return Image(ppm)

    def click(self, x, y, wid=None):
        wid = self.main if wid is None else wid
        self.x.xdotool("mousemove", "--window", wid, x, y)
        self.x.xdotool("click", 1)

    def move(self, x, y, wid=None):
        wid = self.main if wid is None else wid
        self.x.xdotool("windowmove", wid, x, y)
        wait_until(lambda: (self.geometry(wid) or {}).get("x") == x, 5, "the window to move")

    def resize(self, width, height, wid=None):
        wid = self.main if wid is None else wid
        self.x.xdotool("windowsize", wid, width, height)

        def resized():
            g = self.geometry(wid)
            return g and (g["width"], g["height"]) == (width, height)
        wait_until(resized, 5, f"the window to become {width}x{height}")

    def memory_kib(self):
        """Resident and peak resident memory (VmRSS, VmHWM) in KiB."""
        values = {}
        with open(f"/proc/{self.pid}/status") as f:
            for line in f:
                key, _, rest = line.partition(":")
                if key in ("VmRSS", "VmHWM"):
                    values[key] = int(rest.split()[0])
        return values

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.stop()
