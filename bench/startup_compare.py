#!/usr/bin/env python3
"""Start-up of quorvane-render: --version, --help and the built-in sample's
whole run at 640 x 480, each run several times on one core.

For each command: the median and best wall time and the median CPU time
(user + system) of its runs. For the sample, the rendering time the
program reports itself (--stats) beside the whole run's, and their ratio.
The sample's first frame alone shows what a render costs before and after
its frames. Then where the start-up goes: the shared libraries the
program loads, and the dynamic loader's own count of relocations and its
time before main (LD_DEBUG=statistics).

Usage: bench/startup_compare.py [BUILD_DIR] [RUNS]   (default build/dev, 11)
"""
import os
import re
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile
import time


def timed(command, env=None):
    """Wall seconds, CPU seconds and the output of one run."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.perf_counter()
    run = subprocess.run(command, capture_output=True, text=True, env=env)
    wall = time.perf_counter() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    if run.returncode != 0:
        sys.exit(f"{' '.join(command)} failed ({run.returncode}):\n{run.stderr}")
    return wall, cpu, run.stdout + run.stderr


def one_core(command):
    # The goal is for one core; taskset keeps the run there when it exists.
    return (["taskset", "-c", "0"] if shutil.which("taskset") else []) + command


def report(name, walls, cpus, extra=""):
    print(f"{name:<22} wall median {statistics.median(walls) * 1000:8.1f} ms"
          f"  best {min(walls) * 1000:8.1f} ms  cpu median {statistics.median(cpus) * 1000:8.1f} ms"
          f"{extra}")


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build/dev"
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 11
    program = os.path.join(build, "src/cli/quorvane-render")
    if not os.access(program, os.X_OK):
        sys.exit(f"missing {program}: build the quorvane-render target first")

    for flag in ("--version", "--help"):
        results = [timed(one_core([program, flag])) for _ in range(runs)]
        report(flag, [r[0] for r in results], [r[1] for r in results], "  (goal: under 50 ms)")

    # The sample, 100 frames of 640 x 480 as PNG files; fewer runs, it is long.
    sample_runs = max(3, runs // 3)
    walls, cpus, ratios, renders, writes = [], [], [], [], []
    with tempfile.TemporaryDirectory(prefix="quorvane-startup-") as folder:
        for _ in range(sample_runs):
            wall, cpu, out = timed(one_core(
                [program, "-o", os.path.join(folder, "frame_%04d.png"), "--size", "640x480",
                 "--stats", "--threads", "1"]))
            found = re.search(r"rendering(?: and encoding)? ([0-9.]+) s", out)
            if not found:
                sys.exit("no rendering time in the --stats output:\n" + out)
            render = float(found.group(1))
            # On one core the PNG writer's threads take turns with the
            # rendering; what the loop waited for them after it is apart.
            waited = re.search(r"writing ([0-9.]+) s", out)
            writes.append(float(waited.group(1)) if waited else 0.0)
            walls.append(wall)
            cpus.append(cpu)
            renders.append(render)
            ratios.append(wall / render if render > 0 else float("inf"))
    report("sample whole run", walls, cpus,
           f"  rendering {statistics.median(renders) * 1000:.1f} ms,"
           f" waiting for the writer {statistics.median(writes) * 1000:.1f} ms,"
           f" whole / rendering {statistics.median(ratios):.2f} (goal: at most 1.5)")

    # One frame of the sample: nearly all of it is start-up (the GL driver
    # loaded and its first shaders compiled) and the end of the run.
    results = []
    with tempfile.TemporaryDirectory(prefix="quorvane-startup-") as folder:
        for _ in range(sample_runs):
            results.append(timed(one_core(
                [program, "-o", os.path.join(folder, "frame_%04d.png"), "--size", "640x480",
                 "--frames", "0-0", "--threads", "1"])))
    report("sample one frame", [r[0] for r in results], [r[1] for r in results])

    # Where the start-up goes.
    libraries = subprocess.run(["ldd", program], capture_output=True, text=True).stdout
    print(f"shared libraries loaded: {len([l for l in libraries.splitlines() if '=>' in l])}")
    env = dict(os.environ, LD_DEBUG="statistics")
    _, _, out = timed([program, "--version"], env)
    for line in out.splitlines():
        line = line.split(":", 1)[-1].strip()
        if re.search(r"total startup time|time needed for relocation|number of relocations|"
                     r"time needed to load objects|relocations from cache", line):
            print("  loader: " + line)


if __name__ == "__main__":
    main()
