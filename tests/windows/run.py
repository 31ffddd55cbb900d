#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The Windows build under Wine, on a private Xvfb: its unit tests, checks of
the executable in the zip, and the end-to-end tests of that executable.

Run by tools/windows.sh --test:
    python3 tests/windows/run.py --build build-windows --zip dist/luckywheel-1.0.0-windows-x86_64.zip
The Wine prefix is kept in $WHEEL_WINE_PREFIX (default ~/.cache/luckywheel/wine);
delete it to start from a new one.
"""

import argparse
import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))

from xharness import XServer, wait_until  # noqa: E402

UNIT_TEST_TIMEOUT = 900  # s; the renderer's tests under Wine on a loaded machine
# A test program that has written its results and does not end within this
# is stopped (see run_unit_test).
EXIT_GRACE = 5  # s
E2E_GROUPS = ["StartupTest", "SpinTest", "EditTest", "ResizeTest", "DrawTest", "TwoCopiesTest", "ShowTest", "SoundTest", "CardTest",
              "ParticipantsTest"]
# Windows' own libraries, which every Windows has; anything else imported
# would have to travel with the program.
WINDOWS_DLLS = {
    "advapi32.dll", "authz.dll", "comdlg32.dll", "d2d1.dll", "d3d11.dll", "d3d9.dll", "dwmapi.dll",
    "dwrite.dll", "dxgi.dll", "gdi32.dll", "imm32.dll", "kernel32.dll", "mpr.dll", "msvcrt.dll", "netapi32.dll",
    "ole32.dll", "oleaut32.dll", "opengl32.dll", "setupapi.dll", "shcore.dll", "shell32.dll", "shlwapi.dll",
    "user32.dll", "userenv.dll", "uxtheme.dll", "version.dll", "winmm.dll", "ws2_32.dll", "wtsapi32.dll",
}
FONT = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"


class Wine:
    """Runs Windows programs in a Wine prefix of the tests' own."""

    def __init__(self, display):
        self.binary = shutil.which("wine64") or ("/usr/lib/wine/wine64" if os.path.exists("/usr/lib/wine/wine64")
                                                 else shutil.which("wine"))
        if not self.binary:
            raise RuntimeError("wine64 not found (package wine64)")
        self.prefix = os.environ.get("WHEEL_WINE_PREFIX") or os.path.expanduser("~/.cache/luckywheel/wine")
        self.env = dict(os.environ, WINEPREFIX=self.prefix, WINEDEBUG="-all", DISPLAY=display)
        self.env.pop("QT_QPA_PLATFORM", None)
        if not os.path.exists(os.path.join(self.prefix, "system.reg")):
            self.make_prefix()
        # One server and one set of Wine's own services for the whole run, so
        # that each program starts quickly. Started with their output going
        # nowhere: a service started by a later call would hold that call's
        # output open and its reader would never see the end.
        subprocess.run([self.server(), "-p"], env=self.env, check=False)
        subprocess.run([self.binary, "wineboot"], env=self.env, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, check=False, timeout=300)

    def server(self):
        here = os.path.dirname(os.path.realpath(self.binary))
        for name in ("wineserver64", "wineserver"):
            if os.path.exists(os.path.join(here, name)):
                return os.path.join(here, name)
        return shutil.which("wineserver") or "wineserver"

    def make_prefix(self):
        os.makedirs(os.path.dirname(self.prefix), exist_ok=True)
        self.run(["wineboot", "-i"], timeout=300)
        # Wine has no Microsoft YaHei, which the wheel asks for by name: a
        # CJK font in the prefix stands in for it, so Chinese does not draw
        # as boxes.
        fonts = os.path.join(self.prefix, "drive_c", "windows", "Fonts")
        os.makedirs(fonts, exist_ok=True)
        shutil.copy(FONT, fonts)
        key = r"HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes"
        for name in ("Microsoft YaHei", "Microsoft Yahei"):
            self.run(["reg", "add", key, "/v", name, "/t", "REG_SZ", "/d", "WenQuanYi Micro Hei", "/f"])
        subprocess.run([self.server(), "-k"], env=self.env, check=False)

    def run(self, args, timeout=60, **kwargs):
        """Runs a Windows program; returns its exit status and output."""
        with tempfile.TemporaryFile() as out:
            status = subprocess.run([self.binary] + args, env=kwargs.pop("env", self.env), stdout=out,
                                    stderr=subprocess.STDOUT, timeout=timeout, **kwargs).returncode
            out.seek(0)
            return status, out.read().decode(errors="replace")

    @staticmethod
    def windows_path(path):
        """path as a Windows program sees it: Wine's drive Z: is the root."""
        return "Z:" + os.path.abspath(path).replace("/", "\\")

    def wrapper(self, folder, name, exe):
        """A Linux command that runs exe under Wine, for drivers that start a program by path."""
        path = os.path.join(folder, name)
        with open(path, "w") as f:
            f.write("#!/bin/sh\n# The Windows build in place of the Linux one.\nunset QT_QPA_PLATFORM\n"
                    f'exec "{self.binary}" "{exe}" "$@"\n')
        os.chmod(path, 0o755)
        return path


def run_unit_test(wine, exe, out_dir):
    """Runs each test function of one QtTest program in a process of its own.

    Under Wine, a QtTest program of this build sometimes stops in MinGW's
    thread library (pthread_key_delete, called at exit) and never ends, and
    once that happens in a program, later functions in the same process can
    stop there too; each function in its own process keeps one stop from
    taking the others with it, and a process that has written all its
    results is ended after a short grace.

    Returns (passed, failed, skipped, skip reasons, processes stopped at exit, notes).
    """
    name = os.path.splitext(os.path.basename(exe))[0]
    env = dict(wine.env, QT_QPA_PLATFORM="offscreen")
    _, listing = wine.run([exe, "-functions"], cwd=os.path.dirname(exe), env=env)
    functions = [f.strip()[:-2] for f in listing.splitlines() if f.strip().endswith("()")]
    passed = failed = skipped = stopped = 0
    skips, notes = set(), []
    for function in functions:
        log = os.path.join(out_dir, f"{name}.{function}.txt")
        proc = subprocess.Popen([wine.binary, exe, function, "-o", wine.windows_path(log) + ",txt"], env=env,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, cwd=os.path.dirname(exe))
        deadline = time.monotonic() + UNIT_TEST_TIMEOUT
        while proc.poll() is None and time.monotonic() < deadline and "Finished testing" not in read(log):
            time.sleep(0.2)
        try:
            proc.wait(EXIT_GRACE)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
            if "Finished testing" in read(log):
                stopped += 1
            else:
                notes.append(f"{function}: timed out")
        text = read(log)
        results = re.findall(r"^(PASS|FAIL!|SKIP) +: \S+::(\w+)(?:\(.*?\))?", text, re.M)
        results = [(kind, f) for kind, f in results if f not in ("initTestCase", "cleanupTestCase")]
        passed += sum(kind == "PASS" for kind, _ in results)
        skipped += sum(kind == "SKIP" for kind, _ in results)
        failed_here = sum(kind == "FAIL!" for kind, _ in results)
        if "Finished testing" not in text:
            failed_here = max(failed_here, 1)
            notes.append(f"{function}: no results; log ends: {text[-1500:]}")
        elif failed_here:
            notes.append(text[-3000:])
        failed += failed_here
        skips.update(re.findall(r"^SKIP   : \S+::(\w+)(?:\(.*?\))? (.*)$", text, re.M))
    return passed, failed, skipped, sorted(skips), stopped, len(functions), notes


def read(path):
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            return f.read()
    except OSError:
        return ""


def replay_fuzz_inputs(wine, exe, args, out_dir):
    """The inputs a fuzz target once broke on, and its seeds; 1 when one fails."""
    name = os.path.splitext(os.path.basename(exe))[0]
    log = os.path.join(out_dir, name + ".txt")
    with open(log, "wb") as out:
        proc = subprocess.Popen([wine.binary, exe] + args, env=dict(wine.env, QT_QPA_PLATFORM="offscreen"),
                                stdout=out, stderr=subprocess.STDOUT, cwd=os.path.dirname(exe))
        deadline = time.monotonic() + UNIT_TEST_TIMEOUT
        while proc.poll() is None and time.monotonic() < deadline and "inputs replayed" not in read(log):
            time.sleep(0.2)
        try:
            proc.wait(EXIT_GRACE)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
    done = re.search(r"^(\d+) inputs replayed", read(log), re.M)
    ok = done and int(done.group(1)) > 0 and "cannot read" not in read(log)
    print(f"  {name:24} " + (f"replayed {done.group(1)} inputs" if ok else "FAILED: " + read(log)[-800:]))
    return 0 if ok else 1


def unit_tests(wine, build, only=None):
    print("== unit tests under Wine (QT_QPA_PLATFORM=offscreen)")
    out_dir = tempfile.mkdtemp(prefix="wheel-wine-unit-")
    programs = [(exe, None) for exe in sorted(glob.glob(os.path.join(build, "tests", "tst_*.exe")))]
    fuzz = os.path.join(ROOT, "tests", "fuzz")
    # Each fuzz target's seeds and regressions, in folders of its own. A
    # target whose fuzzing has found nothing yet has no regressions folder
    # (git keeps no empty one), as tests/fuzz/CMakeLists.txt knows.
    for target in ("prizes", "record", "sections", "list"):
        folders = [os.path.join(fuzz, kind, target) for kind in ("seeds", "regressions")]
        programs.append((os.path.join(build, "tests", "fuzz", f"fuzz_{target}_replay.exe"),
                         [wine.windows_path(f) for f in folders if os.path.isdir(f)]))
    failures = 0
    for exe, args in programs:
        name = os.path.splitext(os.path.basename(exe))[0]
        if only is not None and name not in only:
            continue
        if name.startswith("fuzz_"):
            failures += replay_fuzz_inputs(wine, exe, args, out_dir)
            continue
        passed, failed, skipped, skips, stopped, processes, notes = run_unit_test(wine, exe, out_dir)
        failures += failed
        print(f"  {name:24} {passed:3} passed, {failed} failed, {skipped:2} skipped"
              + (f"  ({stopped} of {processes} processes stopped after their last test)" if stopped else ""))
        for function, reason in skips:
            print(f"      skipped {function}: {reason}")
        for note in notes:
            print("      " + note)
    return failures


def check_executable(exe, version):
    print("== luckywheel.exe")
    problems = []
    dump = subprocess.run(["x86_64-w64-mingw32-objdump", "-p", exe], capture_output=True, text=True, check=True).stdout
    dlls = sorted({m.lower() for m in re.findall(r"DLL Name: (\S+)", dump)})
    foreign = [d for d in dlls if d not in WINDOWS_DLLS and not d.startswith("api-ms-win-")]
    print(f"  imports {len(dlls)} DLLs, all Windows' own" if not foreign else f"  imports {foreign}")
    if foreign:
        problems.append(f"imports DLLs that are not Windows' own: {foreign}")
    if "(Windows GUI)" not in dump:
        problems.append("not a GUI program: it would open a console window")
    resources = subprocess.run(["x86_64-w64-mingw32-windres", "-i", exe, "-O", "rc"], capture_output=True,
                               text=True, check=True).stdout
    for what, pattern in (("icon", r"RT_GROUP_ICON"), ("version", rf'VALUE "FileVersion", "{re.escape(version)}"'),
                          ("product name", r'VALUE "ProductName", L"\\x8f6c\\x76d8\\x62bd\\x5956\\x5de5\\x5177'),
                          ("description", r'VALUE "FileDescription"')):
        if not re.search(pattern, resources):
            problems.append(f"its resources lack the {what}")
    print("  GUI program; icon, product name, description and version " + version + " in its resources"
          if not problems else "  " + "; ".join(problems))
    return problems


def check_zip(path, version):
    print("== " + os.path.basename(path))
    names = set(zipfile.ZipFile(path).namelist())
    top = os.path.basename(path)[:-len(".zip")] + "/"
    wanted = ["luckywheel.exe", "COPYING.txt", "README.txt", "licenses/qt/LGPL-3.0-only.txt",
              "licenses/qt/qt6-base.copyright.txt", "licenses/qt/qt6-imageformats.copyright.txt",
              "licenses/mingw-w64/mingw-w64.copyright.txt", "licenses/zlib/zlib.copyright.txt",
              "licenses/minizip/minizip.copyright.txt", "licenses/libxlsxwriter/libxlsxwriter.copyright.txt",
              "licenses/libxlsxwriter/MPL-2.0.txt", f"source/luckywheel-{version}-source.tar.gz"]
    wanted += [f"pic/{k}.png" for k in range(8)]
    missing = [w for w in wanted if top + w not in names]
    libraries = sorted({n.split("/")[4] for n in names if n.startswith(top + "licenses/qt/3rdparty/")} - {""})
    print(f"  {len(names)} entries; the program, 8 pictures, COPYING, README, source, licences of Qt, "
          f"MinGW-w64, zlib, minizip, libxlsxwriter and {', '.join(libraries)}" if not missing else f"  missing: {missing}")
    return [f"the zip lacks {m}" for m in missing]


def openpyxl_python():
    """A Linux python3 with openpyxl, the second program that writes the list
    ParticipantsTest imports and reads the winners it exports back, found as
    tests/CMakeLists.txt finds it for the Linux tests: the one this runs on may
    be a python of its own without it."""
    given = os.environ.get("WHEEL_OPENPYXL_PYTHON")
    if given:
        return given
    for python in (sys.executable, "/usr/bin/python3"):
        if python and os.path.exists(python) and subprocess.run(
                [python, "-c", "import openpyxl"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0:
            return python
    return ""


def end_to_end(wine, exe, build, groups):
    print("== end-to-end tests of luckywheel.exe from the zip under Wine")
    folder = os.path.dirname(os.path.dirname(exe))
    geometry = os.path.join(build, "tests", "support", "wheelgeometry.exe")
    cardtool = os.path.join(build, "tests", "support", "cardtool.exe")
    contact = re.search(r"^CONTACT_NUMBER:STRING=(\d+)", read(os.path.join(build, "CMakeCache.txt")), re.M).group(1)
    env = dict(wine.env, WHEEL_BINARY=wine.wrapper(folder, "luckywheel", exe),
               WHEEL_GEOMETRY=wine.wrapper(folder, "wheelgeometry", geometry),
               WHEEL_CARDTOOL=wine.wrapper(folder, "cardtool", cardtool),
               WHEEL_CONTACT_NUMBER=contact, WHEEL_E2E_ARTIFACTS=os.path.join(build, "e2e-artifacts"),
               WHEEL_OPENPYXL_PYTHON=openpyxl_python(), WHEEL_E2E_UNDER_WINE="1")
    failures = 0
    for group in groups:
        started = time.monotonic()
        result = subprocess.run([sys.executable, os.path.join(ROOT, "tests", "e2e", "test_wheel.py"), group],
                                env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, timeout=900)
        ran = re.search(r"Ran (\d+) tests?", result.stdout)
        skipped = re.search(r"skipped=(\d+)", result.stdout)
        print(f"  {group:16} {'passed' if result.returncode == 0 else 'FAILED'}: {ran.group(1) if ran else '?'} tests "
              f"in {time.monotonic() - started:.0f} s" + (f", {skipped.group(1)} skipped" if skipped else ""))
        # unittest puts a test's docstring on a line of its own before the verdict.
        for test, reason in re.findall(r"^(test_\w+) \(.*?\)(?:\n.*?)? \.\.\. skipped ['\"](.*)['\"]$",
                                       result.stdout, re.M):
            print(f"      skipped {test}: {reason}")
        if result.returncode != 0:
            failures += 1
            print(result.stdout[-4000:])
    return failures


def main():
    sys.stdout.reconfigure(line_buffering=True)
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--zip", required=True)
    parser.add_argument("--unit", nargs="*", help="only these unit tests (none: no unit tests)")
    parser.add_argument("--e2e", nargs="*", help="only these end-to-end groups (none: no end-to-end tests)")
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    version = re.search(r"luckywheel-(.+?)-windows", os.path.basename(args.zip)).group(1)

    unzipped = tempfile.mkdtemp(prefix="wheel-wine-zip-")
    zipfile.ZipFile(args.zip).extractall(unzipped)
    exe = glob.glob(os.path.join(unzipped, "*", "luckywheel.exe"))[0]
    with XServer() as xserver:
        wine = Wine(xserver.display)
        problems = check_executable(exe, version)
        problems += check_zip(args.zip, version)
        failures = unit_tests(wine, build, args.unit)
        failures += end_to_end(wine, exe, build, E2E_GROUPS if args.e2e is None else args.e2e)
        subprocess.run([wine.server(), "-k"], env=wine.env, check=False)
    shutil.rmtree(unzipped, ignore_errors=True)
    for p in problems:
        print("FAIL: " + p)
    if problems or failures:
        print(f"Windows tests: {len(problems)} problems, {failures} failures")
        return 1
    print("Windows tests: all passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
