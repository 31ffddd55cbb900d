# SPDX-License-Identifier: GPL-3.0-or-later
"""What the program played, and when its frames reached the screen.

A PulseAudio server of the test's own with a null sink stands in for the
sound card; its monitor is recorded with parec, and the moment of each
recorded sample is put on the monotonic clock from when the recording's
pieces arrived. The X server tells of each frame through DAMAGE
(tests/support/xsessiontool damage), on the same clock. Standard library
only.
"""

import array
import os
import shutil
import signal
import subprocess
import threading
import time

from xharness import stop_process, wait_until, _die_with_parent

RATE = 48000
BLOCK = RATE // 1000  # 1 ms
# A sound is one that reaches this peak (-30 dBFS; the tick peaks near
# -8.5, silence is exactly 0) ...
ONSET = 1000
# ... and starts where it passes this after a quiet stretch.
QUIET = ONSET // 4
QUIET_BEFORE_MS = 5
# Longer than this and a sound is not a tick.
TICK_MS = 20
# A sound reaches ONSET within this of its start (the fanfare's first note
# swells in over 25 ms).
RISE_MS = 40


class SoundServer:
    """pulseaudio with one null sink, on a runtime folder of its own."""

    def __init__(self, folder):
        self.folder = folder
        self.runtime = os.path.join(folder, "pulse-runtime")
        os.makedirs(self.runtime, mode=0o700, exist_ok=True)
        self.socket = os.path.join(self.runtime, "native")
        self.address = "unix:" + self.socket
        self.env = dict(os.environ, PULSE_SERVER=self.address, XDG_RUNTIME_DIR=self.runtime,
                        HOME=folder, PULSE_STATE_PATH=os.path.join(folder, "pulse-state"))
        self.proc = None
        self.start()

    def start(self):
        with open(os.path.join(self.folder, "pulseaudio.log"), "ab") as log:
            self.proc = subprocess.Popen(
                ["pulseaudio", "--daemonize=no", "-n", "--use-pid-file=no", "--exit-idle-time=-1",
                 "--disallow-exit", "--disable-shm=yes", "--log-target=stderr", "--log-level=error",
                 "--load=module-native-protocol-unix auth-anonymous=1 socket=" + self.socket,
                 "--load=module-null-sink sink_name=wheel rate=48000 channels=1"],
                env=self.env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=log,
                preexec_fn=_die_with_parent)
        wait_until(lambda: self.pactl("info", check=False).returncode == 0, 10, "the sound server")

    def pactl(self, *args, check=True):
        return subprocess.run(["pactl", *args], env=self.env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                              timeout=10, check=check)

    def kill(self):
        self.proc.kill()
        self.proc.wait()

    def pause(self):
        self.proc.send_signal(signal.SIGSTOP)

    def resume(self):
        self.proc.send_signal(signal.SIGCONT)

    def stop(self):
        if self.proc and self.proc.poll() is None:
            self.resume()
        stop_process(self.proc)


def available():
    """Why no sound server can be run here, or None."""
    for tool in ("pulseaudio", "parec", "pactl"):
        if not shutil.which(tool):
            return f"{tool} is missing (packages pulseaudio, pulseaudio-utils)"
    return None


class Recording:
    """The sink's monitor, recorded from now until stop()."""

    def __init__(self, server):
        self.proc = subprocess.Popen(
            ["parec", "--raw", "--format=s16le", "--channels=1", f"--rate={RATE}", "--latency-msec=5",
             "--device=wheel.monitor"],
            env=server.env, stdout=subprocess.PIPE, stdin=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            preexec_fn=_die_with_parent)
        self.data = bytearray()
        self.start = None  # the monotonic time of the first sample, as well as the arrivals tell it
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()
        wait_until(lambda: self.start is not None, 10, "the recording to start")

    def _read(self):
        fd = self.proc.stdout.fileno()
        while True:
            chunk = os.read(fd, 4096)
            if not chunk:
                return
            arrived = time.monotonic()
            self.data += chunk
            # The piece's last sample was made no later than it arrived: the
            # earliest such bound is the closest.
            first = arrived - len(self.data) / 2 / RATE
            self.start = first if self.start is None else min(self.start, first)

    def stop(self):
        stop_process(self.proc)
        self._reader.join(5)
        self.proc.stdout.close()
        n = len(self.data) // 2
        self.samples = array.array("h", bytes(self.data[:2 * n]))
        return self

    def time_of(self, sample):
        return self.start + sample / RATE

    def sample_at(self, t):
        return max(0, min(len(self.samples), int(round((t - self.start) * RATE))))

    def silent(self, since=None, until=None):
        """Nothing above the quiet level between the two times (the whole
        recording by default)."""
        first = 0 if since is None else self.sample_at(since)
        last = len(self.samples) if until is None else self.sample_at(until)
        return all(abs(v) < QUIET for v in self.samples[first:last])


def sounds(recording):
    """Each sound in the recording: (start time, length in ms). A sound
    starts at its first sample above the quiet level after a quiet stretch,
    and is one if it grows loud (ONSET) within RISE_MS."""
    samples = recording.samples
    blocks = len(samples) // BLOCK
    peaks = [max(abs(v) for v in samples[b * BLOCK:(b + 1) * BLOCK]) for b in range(blocks)]
    found, b = [], 0
    while b < blocks:
        if peaks[b] < QUIET or not all(p < QUIET for p in peaks[max(0, b - QUIET_BEFORE_MS):b]):
            b += 1
            continue
        if max(peaks[b:b + RISE_MS]) < ONSET:
            b += 1  # a whisper, not a sound
            continue
        first = next(i for i in range(b * BLOCK, (b + 1) * BLOCK) if abs(samples[i]) >= QUIET)
        end = b
        while end < blocks and not all(p < QUIET for p in peaks[end:end + QUIET_BEFORE_MS]):
            end += 1
        found.append((recording.time_of(first), end - b))
        b = end
    return found


def extent(recording, start):
    """How long the sound from start lasts: to its last sample above the
    quiet level, however many short pauses it has."""
    samples = recording.samples
    first = recording.sample_at(start)
    last = max((i for i in range(first, len(samples)) if abs(samples[i]) >= QUIET), default=first)
    return (last - first) / RATE


class FrameWatch:
    """Every rectangle the X server is sent for a window, with its time."""

    def __init__(self, xserver, tool, wid):
        self.proc = subprocess.Popen([tool, "damage", str(wid)], env=xserver.env, stdout=subprocess.PIPE,
                                     stdin=subprocess.DEVNULL, text=True, preexec_fn=_die_with_parent)
        if self.proc.stdout.readline().strip() != "watching":
            raise RuntimeError("the frame watch did not start")
        self.rects = []
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()

    def _read(self):
        for line in self.proc.stdout:
            ms, x, y, w, h = line.split()
            self.rects.append((float(ms) / 1000, int(x), int(y), int(w), int(h)))

    def stop(self):
        stop_process(self.proc)
        self._reader.join(5)
        self.proc.stdout.close()
        return self

    def frames(self, containing=None, since=None, until=None):
        """Times of the frames (rectangles sent within 2 ms of each other),
        those that drew the point containing only, if given."""
        times = []
        for t, x, y, w, h in self.rects:
            if since is not None and t < since or until is not None and t > until:
                continue
            if containing and not (x <= containing[0] < x + w and y <= containing[1] < y + h):
                continue
            if not times or t - times[-1] > 0.002:
                times.append(t)
        return times
