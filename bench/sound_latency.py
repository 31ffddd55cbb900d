#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""How soon each tick of a spin is heard, and how whole a spin is heard.

Two parts, each against a PulseAudio server of its own with a null sink,
recorded (parec of its monitor) on the monotonic clock:

1. bench_sound: each request to play matched to the first sound that starts
   after it, through the program's own path (WheelSounds: SoundMixer into
   AudioOutput) and, where bench_sound was built with Qt Multimedia, through
   QSoundEffect, by turns in one run.
2. The real program under Xvfb, its frames told by the X server (DAMAGE,
   tests/support/xsessiontool): each step's frame matched to the sound that
   starts with it, for the first spin on a server that has just started, a
   second spin, the first spin after the server was killed and started
   again, and a spin during whose first second the server answers nothing
   (stopped, then let go, as a busy or just started server may be): the
   steps heard, the loudest sample, how long after its frame a tick is heard
   and how far two ticks' spacing strays from their frames'.

    bench/sound_latency.py [build-folder] [runs, default 2]

WHEEL_BINARY=path runs part 2 on another build of the program (an older one,
to compare); PART=1 or PART=2 runs one part only.
"""

import math
import os
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))

import fixtures  # noqa: E402
import soundtrace  # noqa: E402
from xharness import App, XServer  # noqa: E402

STEPS = 86  # bench_sound's spin: 85 ticks, then the fanfare
START_BUTTON = (44, 17)
WHEEL_CENTRE = (250, 250)
SPIN_S = 9.0      # the longest spin, and a little
FANFARE_S = 3.0
# A step is heard when a sound starts this close to its frame.
HEARD_FROM, HEARD_TO = -0.010, 0.060


def run(server, binary, *args):
    recording = soundtrace.Recording(server)
    result = subprocess.run([binary, *args], env=dict(server.env, QT_QPA_PLATFORM="offscreen"),
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, timeout=60)
    time.sleep(0.3)
    recording.stop()
    if result.returncode != 0:
        return None
    asked = [(kind, float(ms) / 1000) for kind, ms in (line.split() for line in result.stdout.splitlines())]
    heard = [t for t, _ in soundtrace.sounds(recording)]
    delays, missed = [], 0
    for k, (kind, at) in enumerate(asked):
        following = asked[k + 1][1] if k + 1 < len(asked) else at + 1.0
        match = next((t for t in heard if at - 0.002 <= t < following), None)
        if match is None:
            missed += 1
        else:
            delays.append(match - at)
    return delays, missed, len(asked)


def summary(delays, missed, asked):
    if not delays:
        return f"heard none of {asked}"
    d = sorted(delays)
    return (f"heard {asked - missed} of {asked}; after the request: median {d[len(d) // 2] * 1000:5.1f} ms, "
            f"most {d[-1] * 1000:5.1f} ms, least {d[0] * 1000:5.1f} ms")


def bench_sound(build, runs):
    binary = os.path.join(build, "bench", "bench_sound")
    contenders = [("AudioOutput", [])]
    with tempfile.TemporaryDirectory(prefix="wheel-sound-bench-") as folder:
        server = soundtrace.SoundServer(folder)
        try:
            if run(server, binary, "--qsoundeffect") is not None:
                contenders.append(("QSoundEffect", ["--qsoundeffect"]))
            print("bench_sound: ticks of a spin and its fanfare, each matched to the first sound heard after its request")
            for n in range(1, runs + 1):
                for name, args in contenders:
                    print(f"{name:12} run {n}: {summary(*run(server, binary, *args))}")
        finally:
            server.stop()


def heard_spin(recording, frames, clicked, first_of_its_program):
    """The figures of one spin: its steps' frames, each matched to the sound
    that starts with it."""
    steps = frames.frames(WHEEL_CENTRE, since=clicked, until=clicked + SPIN_S)
    if not first_of_its_program:
        steps = steps[1:]  # the wheel drawn back at its start by the click, before the first step
    found = [t for t, _ in soundtrace.sounds(recording) if clicked <= t <= clicked + SPIN_S + 0.1]
    offsets, missing = [], []
    for k, frame in enumerate(steps):
        match = next((t for t in found if HEARD_FROM <= t - frame <= HEARD_TO), None)
        if match is None:
            missing.append(k)
        else:
            offsets.append((k, match - frame))
    first, last = recording.sample_at(clicked), recording.sample_at(clicked + SPIN_S + FANFARE_S)
    spin_samples = recording.samples[first:last]
    loudest = max(map(abs, spin_samples), default=0)
    full = sum(1 for v in spin_samples if abs(v) >= 32767)
    text = (f"heard {len(steps) - len(missing)} of {len(steps)} steps"
            + (f" (missing {', '.join(map(str, missing[:12]))}{' ...' if len(missing) > 12 else ''})" if missing else "")
            + f"; loudest {20 * math.log10(max(loudest, 1) / 32767):5.1f} dBFS, {full} samples at full scale")
    if offsets:
        o = sorted(d for _, d in offsets)
        pairs = dict(offsets)
        spacing = [abs(pairs[k + 1] - pairs[k]) for k in pairs if k + 1 in pairs]
        text += (f"; after its frame: median {o[len(o) // 2] * 1000:4.1f} ms, most {o[-1] * 1000:4.1f}, "
                 f"least {o[0] * 1000:4.1f}; spacing off its frames' by {max(spacing, default=0) * 1000:4.1f} ms at most")
    return text


def program_spins(build, binary, runs):
    tool = os.path.join(build, "tests", "support", "xsessiontool")
    print(f"the program ({binary}) under Xvfb: each step's frame matched to a sound starting "
          f"{HEARD_FROM * 1000:.0f} to {HEARD_TO * 1000:.0f} ms from it")
    for n in range(1, runs + 1):
        with tempfile.TemporaryDirectory(prefix="wheel-sound-bench-") as folder:
            work = os.path.join(folder, "work")
            os.mkdir(work)
            fixtures.make_default_pictures(work)
            x = XServer()
            server = soundtrace.SoundServer(folder)
            app = frames = None
            try:
                recording = soundtrace.Recording(server)
                app = App(x, binary, work, os.path.join(folder, "app.log"), {"PULSE_SERVER": server.address})
                app.wait_main_window(15)
                app.move(0, 420)
                frames = soundtrace.FrameWatch(x, tool, app.main)

                def spin(pause=0.0):
                    time.sleep(1.0)
                    if pause:
                        server.pause()
                    clicked = time.monotonic()
                    app.click(*START_BUTTON)
                    if pause:
                        time.sleep(pause)
                        server.resume()
                    time.sleep(max(0.0, clicked + SPIN_S + FANFARE_S - time.monotonic()))
                    return clicked

                clicked = [spin(), spin()]
                recording.stop()
                print(f"run {n} first spin, server just started  {heard_spin(recording, frames, clicked[0], True)}")
                print(f"run {n} second spin                      {heard_spin(recording, frames, clicked[1], False)}")
                server.kill()
                server.start()
                time.sleep(2.0)
                recording = soundtrace.Recording(server)
                clicked = [spin(), spin(1.0)]
                recording.stop()
                print(f"run {n} first spin after a restart        {heard_spin(recording, frames, clicked[0], False)}")
                print(f"run {n} server answering nothing 1 s      {heard_spin(recording, frames, clicked[1], False)}")
            finally:
                if frames:
                    frames.stop()
                if app:
                    app.stop()
                server.stop()
                x.stop()


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build"))
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 2
    why = soundtrace.available()
    if why:
        sys.exit(why)
    part = os.environ.get("PART", "")
    if part in ("", "1"):
        bench_sound(build, runs)
    if part in ("", "2"):
        program_spins(build, os.environ.get("WHEEL_BINARY", os.path.join(build, "app", "luckywheel")), runs)


if __name__ == "__main__":
    main()
