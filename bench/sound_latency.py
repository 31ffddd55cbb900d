#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""How long after it is asked for each tick of a spin is heard.

Runs bench_sound against a PulseAudio server of its own with a null sink,
records the sink (parec) and matches each request to the first sound that
starts after it: through the program's own path (SoundMixer into
AudioOutput) and, where bench_sound was built with Qt Multimedia, through
QSoundEffect, by turns in one run.

    bench/sound_latency.py [build-folder] [runs, default 2]
"""

import os
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))

import soundtrace  # noqa: E402

STEPS = 86  # bench_sound's spin: 85 ticks, then the fanfare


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


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build"))
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 2
    binary = os.path.join(build, "bench", "bench_sound")
    why = soundtrace.available()
    if why:
        sys.exit(why)
    contenders = [("AudioOutput", [])]
    with tempfile.TemporaryDirectory(prefix="wheel-sound-bench-") as folder:
        server = soundtrace.SoundServer(folder)
        try:
            if run(server, binary, "--qsoundeffect") is not None:
                contenders.append(("QSoundEffect", ["--qsoundeffect"]))
            print("ticks of a spin and its fanfare, each matched to the first sound heard after its request")
            for n in range(1, runs + 1):
                for name, args in contenders:
                    print(f"{name:12} run {n}: {summary(*run(server, binary, *args))}")
        finally:
            server.stop()


if __name__ == "__main__":
    main()
