#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Starts the real program against hostile prize files and pictures (see
hostile.py) on a private Xvfb and checks, case by case, that it comes up and
stays alive, that the ring of lights turns about as often as with ordinary
files, that memory stays bounded, and that no file it was given changed.

Usage: WHEEL_BINARY=build/app/luckywheel WHEEL_GEOMETRY=build/tests/support/wheelgeometry \
    python3 robustness.py [--quick] [name filter]
Exit status 0 when every case passes; a table of the measurements either way.
"""

import argparse
import hashlib
import os
import stat
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import hostile  # noqa: E402
from wheelgeometry import WheelGeometry, close  # noqa: E402
from xharness import App, XServer  # noqa: E402

START_TIMEOUT = 20.0          # s until the window must be up
SHOTS = 12                    # screenshots per ring-rate measurement
START_BUTTON = (44, 17)       # window coordinates
MAX_PEAK_MIB = 512            # VmHWM: the control run needs about a fifth of this
MIN_RATE_SHARE = 0.5          # of the control run's share of changing screenshots
FULL_HASH_LIMIT = 64 << 20    # bytes; larger files are fingerprinted by their ends
# Left out of the quick run (the end-to-end test group) to keep that group
# short: start-up cost only, or font sizes the unit and fuzz tests cover.
SLOW = {"prize file: 200000 sections", "prize file: fontSize -2147483648",
        "prize file: fontSize 99999999999"}


def fingerprint(path):
    """What must not change about a file the program was given."""
    st = os.lstat(path)
    if stat.S_ISLNK(st.st_mode):
        return ("link", os.readlink(path))
    if stat.S_ISREG(st.st_mode):
        digest = hashlib.sha256()
        with open(path, "rb") as f:
            if st.st_size <= FULL_HASH_LIMIT:
                for block in iter(lambda: f.read(1 << 20), b""):
                    digest.update(block)
            else:  # the sparse giants: their ends, size and time tell any write
                digest.update(f.read(1 << 20))
                f.seek(-(1 << 20), os.SEEK_END)
                digest.update(f.read())
        return ("file", st.st_size, st.st_mtime_ns, digest.hexdigest())
    return (stat.S_IFMT(st.st_mode), st.st_size)


def snapshot(workdir):
    result = {}
    for root, dirs, files in os.walk(workdir):
        for name in dirs + files:
            path = os.path.join(root, name)
            result[os.path.relpath(path, workdir)] = fingerprint(path)
    return result


def ring_change_share(app, geometry):
    """Share of consecutive screenshots whose ring of lights differs. The
    lights repeat every 40 degrees, four ring steps, so a ring turning at
    its normal 100 steps a second changes between most pairs of shots."""
    signatures = []
    for _ in range(SHOTS):
        shot = app.screenshot()
        signatures.append(hash(bytes(v for x, y in geometry.ring_band_points() for v in shot.pixel(x, y))))
    changes = sum(1 for a, b in zip(signatures, signatures[1:]) if a != b)
    return changes / (len(signatures) - 1)


def run_case(x, binary, name, build, tmp):
    workdir = os.path.join(tmp, "work")
    os.mkdir(workdir)
    build(workdir)
    before = snapshot(workdir)
    result = {"name": name, "problems": []}
    app = App(x, binary, workdir, os.path.join(tmp, "app.log"))
    try:
        started = time.monotonic()
        try:
            app.wait_main_window(START_TIMEOUT)
        except (TimeoutError, RuntimeError) as e:
            result["problems"].append(f"no window: {e}")
            return result
        result["start_s"] = time.monotonic() - started
        wheel = WheelGeometry(500, 500)
        result["ring_share"] = ring_change_share(app, wheel)
        shot = app.screenshot()
        for k, rgb in getattr(build, "expect", {}).items():
            if not all(close(shot.median(px, py, 1), rgb, 24) for px, py in wheel.picture_points(45 * k)):
                result["problems"].append(f"prize {k} picture not drawn in {rgb}")
        # A spin draws the labels anew at every step, the costliest frames.
        app.click(*START_BUTTON)
        result["spin_share"] = ring_change_share(app, wheel)
        memory = app.memory_kib()
        result["rss_mib"] = memory["VmRSS"] / 1024
        result["peak_mib"] = memory["VmHWM"] / 1024
        if not app.alive():
            result["problems"].append("the program died")
    finally:
        app.stop()
    if result["peak_mib"] > MAX_PEAK_MIB:
        result["problems"].append(f"peak memory {result['peak_mib']:.0f} MiB")
    after = snapshot(workdir)
    changed = sorted(p for p in set(before) | set(after) if before.get(p) != after.get(p))
    if changed:
        result["problems"].append("files changed: " + ", ".join(p[:60] for p in changed))
    return result


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--quick", action="store_true", help="leave out the cases listed in SLOW")
    parser.add_argument("filter", nargs="?", default="", help="run only cases whose name contains this")
    args = parser.parse_args()
    binary = os.environ.get("WHEEL_BINARY", "")
    if not os.access(binary, os.X_OK):
        sys.exit(f"WHEEL_BINARY must name the built program, got {binary!r}")

    cases = [(n, b) for n, b in hostile.CASES
             if (not args.quick or n not in SLOW) and (n == "control" or args.filter in n)]
    results = []
    with XServer() as x:
        for name, build in cases:
            with tempfile.TemporaryDirectory(prefix="wheel-hostile-") as tmp:
                results.append(run_case(x, binary, name, build, tmp))

    control = next(r for r in results if r["name"] == "control")
    print(f"{'case':92} {'start s':>7} {'idle':>5} {'spin':>5} {'RSS MiB':>8} {'peak MiB':>8}  verdict")
    failed = 0
    for r in results:
        for key, when in (("ring_share", "idle"), ("spin_share", "spinning")):
            if key in r and r[key] < MIN_RATE_SHARE * control.get(key, 0):
                r["problems"].append(f"ring changed in {r[key]:.2f} of shots {when}, control {control[key]:.2f}")
        if r["name"] == "control" and min(r.get("ring_share", 0), r.get("spin_share", 0)) < 0.3:
            r["problems"].append("the ring hardly turns even with ordinary files")
        verdict = "ok" if not r["problems"] else "FAIL: " + "; ".join(r["problems"])
        failed += bool(r["problems"])
        print(f"{r['name']:92} {r.get('start_s', float('nan')):7.2f} {r.get('ring_share', float('nan')):5.2f} "
              f"{r.get('spin_share', float('nan')):5.2f} "
              f"{r.get('rss_mib', float('nan')):8.1f} {r.get('peak_mib', float('nan')):8.1f}  {verdict}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
