#!/usr/bin/env python3
"""Plays the data set with one number of one world text file set to an extreme.

Each number a .uni, .lev, .wep, .def or other record text file of the data
set gives (key=value) is set in turn to each extreme value, the mutated file
is put loose beside the archive (the editor setting on, so it wins over the
packed one), and the data tool plays a level with it ("run", Right+Fire held)
and loads it ("level"). Any sanitizer report, crash or hang is collected.
Meant for the sanitizer build:

  scripts/mutate-world-files.py --tool build-asan/skarnwar-data \
      --stage build-asan/dataset --work build-asan/work --jobs 4
"""
import argparse
import concurrent.futures
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

VALUES = ["2147483647", "-2147483648", "0", "-1", "99999999999999999999"]
NUMBER = re.compile(rb"(?<![A-Za-z0-9_.])([A-Za-z_][A-Za-z0-9_]*)=(-?[0-9]+(?:\.[0-9]+)?)")
TEXT_EXTENSIONS = (".uni", ".lev", ".wep", ".def", ".txt")
REPORT = re.compile(rb"runtime error|ERROR: AddressSanitizer|ERROR: LeakSanitizer|Segmentation fault")


def text_files(stage):
    root = os.path.join(stage, "data")
    for folder, _, names in os.walk(root):
        for name in sorted(names):
            if name.lower().endswith(TEXT_EXTENSIONS):
                path = os.path.join(folder, name)
                yield os.path.relpath(path, stage)


def level_for(rel, stage, levels):
    """The level a mutated file is played in: itself, or one that names it."""
    name = os.path.basename(rel).lower()
    if name.endswith(".lev"):
        return name
    for level in levels:
        with open(os.path.join(stage, "data", level), "rb") as f:
            if name.encode() in f.read().lower():
                return level
    return "level1.lev"


def make_worker(work, base):
    worker = tempfile.mkdtemp(prefix="mutate-", dir=base)
    shutil.copytree(work, worker, dirs_exist_ok=True)
    with open(os.path.join(worker, "config.txt"), "w") as f:
        f.write("SCREEN fullscreen=0\nEDITOR enabled=1\nAUDIO enabled=0 music=0\n")
    return worker


def run_one(tool, worker, rel, data, level, frames, timeout):
    target = os.path.join(worker, rel)
    os.makedirs(os.path.dirname(target), exist_ok=True)
    backup = None
    if os.path.exists(target):
        with open(target, "rb") as f:
            backup = f.read()
    with open(target, "wb") as f:
        f.write(data)
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy",
               ASAN_OPTIONS="detect_leaks=1", UBSAN_OPTIONS="print_stacktrace=1")
    commands = [
        [tool, "run", "-C", worker, level, "--frames", str(frames), "--hold", f"0-{frames}:Right+Fire"],
        [tool, "level", "-C", worker, "data\\" + level],
    ]
    found = []
    try:
        for command in commands:
            try:
                p = subprocess.run(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                   timeout=timeout)
                if REPORT.search(p.stderr) or p.returncode < 0 or p.returncode > 2:
                    lines = [l for l in p.stderr.splitlines() if REPORT.search(l)] or p.stderr.splitlines()[-3:]
                    found.append((command[1], p.returncode, b"\n".join(lines[:3]).decode(errors="replace")))
            except subprocess.TimeoutExpired:
                found.append((command[1], "timeout", ""))
    finally:
        if backup is None:
            os.remove(target)
        else:
            with open(target, "wb") as f:
                f.write(backup)
    return found


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--tool", required=True)
    ap.add_argument("--stage", required=True, help="the data set as built (DIR/data/...)")
    ap.add_argument("--work", required=True, help="a laid-out working directory")
    ap.add_argument("--jobs", type=int, default=4)
    ap.add_argument("--frames", type=int, default=100)
    ap.add_argument("--count", action="store_true", help="only say how many files would be played")
    ap.add_argument("--timeout", type=float, default=60)
    ap.add_argument("--only", default="", help="a substring the file's path must hold")
    ap.add_argument("--per-key", type=int, default=2,
                    help="how many places of one key in one file are mutated (tile definitions: one)")
    args = ap.parse_args()
    tool = os.path.abspath(args.tool)
    stage = os.path.abspath(args.stage)
    levels = sorted(n for n in os.listdir(os.path.join(stage, "data")) if n.lower().endswith(".lev"))

    cases = []
    for rel in text_files(stage):
        if args.only and args.only not in rel:
            continue
        with open(os.path.join(stage, rel), "rb") as f:
            original = f.read()
        level = level_for(rel, stage, levels)
        seen = {}
        limit = 1 if rel.lower().endswith(".def") else args.per_key
        for m in NUMBER.finditer(original):
            key = m.group(1).lower()
            seen[key] = seen.get(key, 0) + 1
            if seen[key] > limit:
                continue
            for value in VALUES:
                data = original[:m.start(2)] + value.encode() + original[m.end(2):]
                line = original.count(b"\n", 0, m.start()) + 1
                where = f"{rel}:{line} {m.group(1).decode()}={value}"
                cases.append((where, rel, data, level))

    if args.count:
        print(f"{len(cases)} mutated files")
        return 0
    base = tempfile.mkdtemp(prefix="mutate-world-")
    workers = [make_worker(os.path.abspath(args.work), base) for _ in range(args.jobs)]
    free = list(workers)
    start = time.monotonic()
    reports = {}

    def job(case):
        worker = free.pop()
        try:
            return case[0], run_one(tool, worker, case[1], case[2], case[3], args.frames, args.timeout)
        finally:
            free.append(worker)

    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        for where, found in pool.map(job, cases):
            for command, code, text in found:
                key = text.split("runtime error")[0] if "runtime error" in text else text
                reports.setdefault(key, []).append(f"{where} ({command}, exit {code})")
    seconds = time.monotonic() - start
    shutil.rmtree(base, ignore_errors=True)
    for key, wheres in sorted(reports.items()):
        print(f"== {len(wheres)} x {key.strip()[:300]}")
        for w in wheres[:5]:
            print(f"   {w}")
    print(f"{len(cases)} mutated files, {2 * len(cases)} runs, {seconds:.0f} s with {args.jobs} jobs; "
          f"{sum(len(w) for w in reports.values())} reports in {len(reports)} kinds")
    return 1 if reports else 0


if __name__ == "__main__":
    sys.exit(main())
