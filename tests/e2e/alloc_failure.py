#!/usr/bin/env python3
"""Runs velko on a project again and again with one allocation made to fail.

    alloc_failure.py VELKO SHIM PROJECT [--spread N] [--dense N] [--jobs N] [-- ARGS]

SHIM is the preloadable allocator of tests/shims/fail_alloc.c. ARGS go to
velko before its own (the reporters and the output directory). A clean run
first counts the allocations of a run and gives the expected output; then
velko runs with the N-th allocation failing, for every N up to --dense and
for --spread values spread over the rest of the count, once with that one
allocation failing and once with every allocation from it on failing.

Every run must end in one of three ways: 0 with the clean run's standard
output and report file, 1 when a reporter could not write, or 101 with the
out-of-memory message (or the one for threads that could not start). A
signal, a hang, another exit code or message, or an exit 0 with a
different result fails the test. It prints the count of
each outcome per mode, and each failing run.

Skipped (exit 77) in a sanitizer build, whose runtime has an allocator of
its own.
"""
import argparse
import concurrent.futures
import os
import re
import shutil
import subprocess
import sys
import tempfile

ARGS = ["--no-colors", "-r", "console,json"]
REPORT = "velko-report.json"
OOM_LINE = "velko: fatal internal error: out of memory"
# A thread's start-up takes memory too: when none could start, the run
# says so, naming memory among the causes.
NO_THREAD_LINE = ("velko: fatal internal error: could not start a thread: out of memory or at the limit on processes "
                  "(ulimit -u)")
REPORTER_FAILED = "ERROR: a reporter failed to write its output"
TIMEOUT = 120


def normalize(text):
    text = re.sub(r"Done in [0-9.]+m?s", "Done in <TIME>", text)
    return re.sub(r'"detectionDate": "[^"]*"', '"detectionDate": "<DATE>"', text)


def run(velko, shim, project, out_dir, env_extra, extra_args):
    env = {k: v for k, v in os.environ.items() if k not in ("NO_COLOR", "VELKO_LOG")}
    env["LD_PRELOAD"] = shim
    # A few workers, so that the threads' own paths are taken.
    env.setdefault("VELKO_THREADS", "3")
    env.update(env_extra)
    try:
        proc = subprocess.run([velko] + extra_args + ARGS + ["-o", out_dir, "."], cwd=project, env=env,
                              capture_output=True, timeout=TIMEOUT)
    except subprocess.TimeoutExpired:
        return None, "", "", None
    report = None
    path = os.path.join(out_dir, REPORT)
    if os.path.exists(path):
        with open(path, encoding="utf-8", errors="replace") as f:
            report = normalize(f.read())
    # Where the report went is the run's own.
    stdout = proc.stdout.decode("utf-8", "replace").replace(out_dir, "<OUT>")
    return (proc.returncode, normalize(stdout),
            proc.stderr.decode("utf-8", "replace"), report)


def outcome(result, clean):
    """The outcome's name, and whether it is one of the sound ones."""
    code, stdout, stderr, report = result
    if code is None:
        return "hang", False
    if code < 0:
        return f"signal {-code}", False
    if code == 0:
        if stdout == clean[1] and report == clean[3]:
            return "0 full result", True
        return "0 partial result", False
    if code == 1:
        return ("1 reporter failed", True) if REPORTER_FAILED in stderr else ("1 other", False)
    if code == 101:
        lines = stderr.splitlines()
        if lines and lines[-1] in (OOM_LINE, NO_THREAD_LINE):
            return "101 out of memory", True
        return f"101 {lines[-1] if lines else 'without a message'}", False
    return f"exit {code}", False


def sample(total, dense, spread):
    points = set(range(1, min(dense, total) + 1))
    if total > dense and spread > 0:
        step = (total - dense) / spread
        points.update(dense + 1 + int(i * step) for i in range(spread))
    return sorted(points)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("velko")
    parser.add_argument("shim")
    parser.add_argument("project")
    parser.add_argument("--dense", type=int, default=300, help="every N from 1 to this")
    parser.add_argument("--spread", type=int, default=60, help="values spread over the rest")
    parser.add_argument("--jobs", type=int, default=min(4, os.cpu_count() or 1))
    argv = sys.argv[1:]
    extra_args = argv[argv.index("--") + 1:] if "--" in argv else []
    args = parser.parse_args(argv[:argv.index("--")] if "--" in argv else argv)
    if os.environ.get("VELKO_SANITIZED") == "1":
        print("SKIP: the sanitizer runtime brings its own allocator")
        sys.exit(77)
    velko, shim = os.path.abspath(args.velko), os.path.abspath(args.shim)

    scratch = tempfile.mkdtemp(prefix="velko-alloc-")
    try:
        project = os.path.join(scratch, "project")
        shutil.copytree(args.project, project, symlinks=True)
        count_file = os.path.join(scratch, "count")
        clean = run(velko, shim, project, os.path.join(scratch, "out-clean"), {"FAIL_ALLOC_COUNT_TO": count_file},
                    extra_args)
        if clean[0] != 0 or clean[3] is None:
            print(f"the clean run failed: exit {clean[0]}\n{clean[2]}")
            sys.exit(1)
        with open(count_file, encoding="ascii") as f:
            total = int(f.read())
        points = sample(total, args.dense, args.spread)
        print(f"{total} allocations in a clean run; {len(points)} values of N per mode")

        jobs = []
        for mode, sticky in (("the N-th fails", "0"), ("every one from the N-th on fails", "1")):
            for n in points:
                jobs.append((mode, n, {"FAIL_ALLOC_AT": str(n), "FAIL_ALLOC_STICKY": sticky}))

        def one(job):
            mode, n, env = job
            out_dir = os.path.join(scratch, f"out-{env['FAIL_ALLOC_STICKY']}-{n}")
            result = run(velko, shim, project, out_dir, env, extra_args)
            shutil.rmtree(out_dir, ignore_errors=True)
            return job, result

        counts = {}
        failures = []
        with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as executor:
            for (mode, n, _), result in executor.map(one, jobs):
                name, sound = outcome(result, clean)
                counts.setdefault(mode, {}).setdefault(name, 0)
                counts[mode][name] += 1
                if not sound:
                    tail = "\n    ".join(result[2].splitlines()[-3:])
                    failures.append(f"N={n}, {mode}: {name}\n    {tail}")
        for mode, by_name in counts.items():
            print(f"{mode}: " + ", ".join(f"{name}: {c}" for name, c in sorted(by_name.items())))
        if failures:
            print(f"{len(failures)} runs did not end soundly:")
            print("\n".join(failures))
            sys.exit(1)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    main()
