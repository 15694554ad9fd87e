#!/usr/bin/python3
"""Measures how quiet panoplay keeps the processor in a real window (run under Xvfb):

    scripts/with-xvfb.sh bench/desktop/pacing.py [BUILD_DIR]

It writes the demo game with panotool and plays it in a window three times: a still
scene with no window manager (processor share and frame rate with pacing), the same
under openbox, and minimised under openbox. Processor share is user plus system time of
every thread of the program over the measured seconds, in % of one core. The goals: a
still scene at most 15 %, minimised at most 3 %, the frame rate within 2 % of the
display's refresh rate (60 Hz where the display reports none, as Xvfb does).
"""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SETTLE_SECONDS = 3.0
MEASURE_SECONDS = 6.0
DISPLAY_RATE = 60.0


def cpu_seconds(pid):
    total = 0
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    total = int(fields[11]) + int(fields[12])  # utime, stime of every thread
    return total / os.sysconf("SC_CLK_TCK")


def window_of(pid):
    for _ in range(100):
        found = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--pid", str(pid)],
                               capture_output=True, text=True, timeout=10).stdout.split()
        if found:
            return found[0]
        time.sleep(0.1)
    raise RuntimeError("the panoplay window did not appear")


def measure(build, game, env, minimise):
    program = subprocess.Popen([f"{build}/shell/panoplay", "--display", "window",
                                "--window-scale", "1", "--frame-stats"],
                               cwd=game, env=env, stdout=subprocess.PIPE, text=True)
    try:
        window = window_of(program.pid)
        if minimise:
            subprocess.run(["xdotool", "windowminimize", "--sync", window], env=env, timeout=10)
        time.sleep(SETTLE_SECONDS)
        before, start = cpu_seconds(program.pid), time.monotonic()
        time.sleep(MEASURE_SECONDS)
        share = 100.0 * (cpu_seconds(program.pid) - before) / (time.monotonic() - start)
    finally:
        program.send_signal(signal.SIGTERM)  # SDL turns it into closing the window
        output, _ = program.communicate(timeout=20)
    rate = float(output.split("rate ")[1].split()[0]) if "rate " in output else 0.0
    return share, rate


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build/release")
    work = tempfile.mkdtemp(prefix="panoplay-pacing-")
    try:
        game = os.path.join(work, "demo")
        subprocess.run([f"{build}/tools/panotool", "demo", game], check=True,
                       stdout=subprocess.DEVNULL)
        env = dict(os.environ, SDL_VIDEODRIVER="x11", SDL_AUDIODRIVER="dummy",
                   XDG_CONFIG_HOME=os.path.join(work, "config"))
        share, rate = measure(build, game, env, minimise=False)
        print(f"still scene, no window manager: {share:5.1f} % of a core, "
              f"{rate:.2f} frames a second ({100 * (rate / DISPLAY_RATE - 1):+.1f} % of "
              f"{DISPLAY_RATE:.0f} Hz)")
        manager = subprocess.Popen(["openbox"], env=env, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        try:
            time.sleep(1.0)
            share, rate = measure(build, game, env, minimise=False)
            print(f"still scene, openbox:           {share:5.1f} % of a core, "
                  f"{rate:.2f} frames a second")
            share, _ = measure(build, game, env, minimise=True)
            print(f"minimised, openbox:             {share:5.1f} % of a core")
        finally:
            manager.terminate()
            manager.wait(timeout=10)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
