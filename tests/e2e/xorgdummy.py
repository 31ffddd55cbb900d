# SPDX-License-Identifier: GPL-3.0-or-later
"""An X server with two monitors side by side, as a laptop with a projector.

Xvfb cannot give Qt two screens: its Xinerama heads all stand at one
origin, and its RandR refuses new monitors. Xorg with the dummy video
driver (xserver-xorg-video-dummy) has RandR outputs DUMMY0, DUMMY1, ... on
one framebuffer; two of them switched on side by side are two monitors,
and Qt two screens. Switching an output off or on is a projector unplugged
or plugged in. Xorg runs off the virtual terminals on a seat of its own,
with no input devices but XTEST's, and needs root.
"""

import os
import subprocess
import tempfile

from xharness import XServer, stop_process, wait_until, _die_with_parent

LAPTOP = ("DUMMY0", 1280, 1024)
PROJECTOR = ("DUMMY1", 1024, 768)

CONFIG = """
Section "ServerFlags"
    Option "AutoAddDevices" "false"
    Option "AutoEnableDevices" "false"
    Option "DontVTSwitch" "true"
EndSection
Section "Device"
    Identifier "dummy"
    Driver "dummy"
    VideoRam 65536
EndSection
Section "Monitor"
    Identifier "monitor"
    HorizSync 5.0-1000.0
    VertRefresh 5.0-200.0
EndSection
Section "Screen"
    Identifier "screen"
    Device "dummy"
    Monitor "monitor"
    DefaultDepth 24
    SubSection "Display"
        Depth 24
        Virtual %d %d
    EndSubSection
EndSection
""" % (LAPTOP[1] + PROJECTOR[1], max(LAPTOP[2], PROJECTOR[2]))


def unavailable():
    """Why this server cannot run here, or None."""
    if os.geteuid() != 0:
        return "Xorg runs as root only off a console"
    for path in ("/usr/lib/xorg/Xorg", "/usr/lib/xorg/modules/drivers/dummy_drv.so"):
        if not os.path.exists(path):
            return f"{path} is missing (packages xserver-xorg-core, xserver-xorg-video-dummy)"
    return None


class XorgDummy(XServer):
    """The laptop's monitor at 0,0 and the projector's to its right."""

    def __init__(self):
        self.folder = tempfile.TemporaryDirectory(prefix="wheel-xorg-")
        config = os.path.join(self.folder.name, "xorg.conf")
        with open(config, "w") as f:
            f.write(CONFIG)
        os.mkdir(os.path.join(self.folder.name, "conf.d"))
        self.log = os.path.join(self.folder.name, "Xorg.log")
        read_end, write_end = os.pipe()
        self.proc = subprocess.Popen(
            ["/usr/lib/xorg/Xorg", "-displayfd", str(write_end), "-config", config,
             "-configdir", os.path.join(self.folder.name, "conf.d"), "-logfile", self.log,
             "-nolisten", "tcp", "-noreset", "-novtswitch", "-sharevts", "-seat", "seat-wheel-tests"],
            pass_fds=(write_end,), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL, preexec_fn=_die_with_parent)
        os.close(write_end)
        try:
            self.display = ":" + self._read_display_number(read_end, timeout=30.0)
        except BaseException:
            stop_process(self.proc)
            raise RuntimeError(f"Xorg did not start:\n{self.log_tail()}")
        finally:
            os.close(read_end)
        self.env = dict(os.environ, DISPLAY=self.display)
        name, width, height = LAPTOP
        self.run("xrandr", "--output", name, "--mode", f"{width}x{height}", "--pos", "0x0", "--primary")
        self.plug_projector()

    def plug_projector(self):
        name, width, height = PROJECTOR
        self.run("xrandr", "--addmode", name, f"{width}x{height}", check=False)  # once is enough
        self.run("xrandr", "--output", name, "--mode", f"{width}x{height}", "--pos", f"{LAPTOP[1]}x0")
        wait_until(lambda: self.monitors() == 2, 5, "two monitors")

    def unplug_projector(self):
        # RandR will not delete an output's own monitor: the output goes off.
        self.run("xrandr", "--output", PROJECTOR[0], "--off")
        wait_until(lambda: self.monitors() == 1, 5, "one monitor")

    def monitors(self):
        out = self.run("xrandr", "--listmonitors").stdout.decode()
        return int(out.splitlines()[0].split(":")[1])

    def log_tail(self, limit=2000):
        try:
            with open(self.log, errors="replace") as f:
                return f.read()[-limit:]
        except OSError:
            return ""

    def stop(self):
        super().stop()
        self.folder.cleanup()
