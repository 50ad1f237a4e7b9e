#!/usr/bin/env python3
"""Runs the built velko binary on one fixture case and compares its output.

A case is a directory under tests/fixtures/ holding:
  case.json   {"args": [...], "cwd": "project", "env": {...}, "stdin": "...",
               "exit": 0, "setup": "shell run in the copy before velko",
               "normalize": [["regex", "replacement"], ...],
               "stdout_closed": true  (standard output is a pipe nobody
                                      reads: writes to it fail),
               "ulimit": "-n 4"  (velko runs under these limits, set by
                                  sh's ulimit),
               "absent": ["glob", ...]  (paths below the working directory
                                         that must not exist afterwards),
               "sanitized": false  (skipped in a sanitizer build, whose
                                    runtime needs address space and
                                    descriptors of its own),
               "preload": "VAR"  (velko runs with the library whose path
                                  the environment variable VAR holds in
                                  LD_PRELOAD; skipped when VAR is unset),
               "unprivileged": true  (velko runs as a user whom file
                                      permissions bind: as root, the user
                                      65534 through setpriv, owning the
                                      scratch copy; skipped when that
                                      cannot be done),
               "processes": 1  (velko runs with at most this many processes
                                and threads for its user, counting those
                                the user already has, set through prlimit
                                once the user is changed; skipped without
                                prlimit)}
  project/    the fixture tree; copied to a scratch directory first, so
              report files and set-up steps never touch the repository
  stdout      expected standard output (absent: must be empty)
  stderr      expected standard error (absent: must be empty)
  files/      expected files written below the working directory

The scratch path prints as <ROOT>. With VELKO_UPDATE_GOLDEN=1 the expected
files are rewritten from the actual output instead of compared.
"""
import glob
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

UNPRIVILEGED = 65534


def normalize(text, root, rules):
    text = text.replace(os.path.realpath(root), "<ROOT>").replace(root, "<ROOT>")
    for pattern, replacement in rules:
        text = re.sub(pattern, replacement, text)
    return text


def compare(label, expected_path, actual, update, failures):
    if update:
        if actual or os.path.exists(expected_path):
            os.makedirs(os.path.dirname(expected_path), exist_ok=True)
            with open(expected_path, "w", encoding="utf-8", newline="") as f:
                f.write(actual)
        return
    expected = ""
    if os.path.exists(expected_path):
        with open(expected_path, encoding="utf-8", newline="") as f:
            expected = f.read()
    if expected != actual:
        failures.append(f"--- {label}: expected\n{expected}\n--- {label}: actual\n{actual}")


def skip(reason):
    print("SKIP: " + reason)
    sys.exit(77)


def unprivileged_prefix(binary):
    """The command that runs velko as a user whom permissions bind."""
    if os.geteuid() != 0:
        return []
    prefix = ["setpriv", f"--reuid={UNPRIVILEGED}", f"--regid={UNPRIVILEGED}", "--clear-groups"]
    if shutil.which("setpriv") is None:
        skip("running as root without setpriv to drop privileges")
    if subprocess.run(prefix + ["test", "-x", binary]).returncode != 0:
        skip(f"user {UNPRIVILEGED} cannot run {binary}")
    return prefix


def processes_prefix(case):
    """The command that sets the case's limit on processes, if any."""
    if "processes" not in case:
        return []
    if shutil.which("prlimit") is None:
        skip("no prlimit to limit the processes")
    return ["prlimit", f"--nproc={case['processes']}", "--"]


def main():
    binary, case_dir = sys.argv[1], sys.argv[2]
    with open(os.path.join(case_dir, "case.json"), encoding="utf-8") as f:
        case = json.load(f)
    if case.get("sanitized") is False and os.environ.get("VELKO_SANITIZED") == "1":
        skip("the sanitizer runtime cannot run under these limits")
    preload = None
    if "preload" in case:
        preload = os.environ.get(case["preload"])
        if not preload:
            skip(f"no library to preload in {case['preload']}")
    prefix = unprivileged_prefix(binary) if case.get("unprivileged") else []
    update = os.environ.get("VELKO_UPDATE_GOLDEN") == "1"
    rules = case.get("normalize", [])
    failures = []
    scratch = tempfile.mkdtemp(prefix="velko-e2e-")
    try:
        if os.path.isdir(os.path.join(case_dir, "project")):
            shutil.copytree(os.path.join(case_dir, "project"), os.path.join(scratch, "project"), symlinks=True)
        else:
            os.makedirs(os.path.join(scratch, "project"))
        if prefix:
            subprocess.run(["chown", "-R", f"{UNPRIVILEGED}:{UNPRIVILEGED}", scratch], check=True)
        if "setup" in case:
            subprocess.run(["sh", "-c", case["setup"]], cwd=scratch, check=True)
        cwd = os.path.join(scratch, case.get("cwd", "project"))
        env = {k: v for k, v in os.environ.items() if k not in ("NO_COLOR", "VELKO_THREADS", "VELKO_LOG")}
        env.update(case.get("env", {}))
        if preload:
            env["LD_PRELOAD"] = preload
        # After the change of user: a limit set before it would count the
        # new user's other processes against the start of velko itself.
        command = prefix + processes_prefix(case) + [binary] + case.get("args", [])
        if "ulimit" in case:
            command = ["sh", "-c", 'ulimit ' + case["ulimit"] + ' && exec "$0" "$@"'] + command
        stdin = case.get("stdin", "").encode("utf-8")
        if case.get("stdout_closed"):
            # The reader end closes first, as when `velko | head -1` has
            # read its line; the child gets the default SIGPIPE action back.
            reader, writer = os.pipe()
            os.close(reader)
            try:
                proc = subprocess.run(command, cwd=cwd, env=env, input=stdin, stdout=writer,
                                      stderr=subprocess.PIPE, timeout=120)
            finally:
                os.close(writer)
            proc.stdout = b""
        else:
            proc = subprocess.run(command, cwd=cwd, env=env, input=stdin, capture_output=True, timeout=120)
        stdout = normalize(proc.stdout.decode("utf-8", "replace"), scratch, rules)
        stderr = normalize(proc.stderr.decode("utf-8", "replace"), scratch, rules)
        compare("stdout", os.path.join(case_dir, "stdout"), stdout, update, failures)
        compare("stderr", os.path.join(case_dir, "stderr"), stderr, update, failures)
        expected_exit = case.get("exit", 0)
        if proc.returncode != expected_exit:
            if update:
                case["exit"] = proc.returncode
                with open(os.path.join(case_dir, "case.json"), "w", encoding="utf-8") as f:
                    json.dump(case, f, indent=2)
                    f.write("\n")
            else:
                failures.append(f"exit code: expected {expected_exit}, got {proc.returncode}")
        for pattern in case.get("absent", []):
            for path in sorted(glob.glob(os.path.join(cwd, pattern))):
                failures.append(f"left behind: {os.path.relpath(path, cwd)}")
        files_dir = os.path.join(case_dir, "files")
        if os.path.isdir(files_dir):
            for dirpath, _, names in os.walk(files_dir):
                for name in names:
                    expected_path = os.path.join(dirpath, name)
                    rel = os.path.relpath(expected_path, files_dir)
                    actual_path = os.path.join(cwd, rel)
                    if not os.path.exists(actual_path):
                        failures.append(f"missing written file {rel}")
                        continue
                    with open(actual_path, encoding="utf-8", newline="") as f:
                        actual = normalize(f.read(), scratch, rules)
                    compare(rel, expected_path, actual, update, failures)
    finally:
        if case.get("unprivileged"):
            # Directories the set-up closed, open again to be removed.
            subprocess.run(["chmod", "-R", "u+rwX", scratch])
        shutil.rmtree(scratch, ignore_errors=True)
    if failures:
        print("\n".join(failures))
        sys.exit(1)


if __name__ == "__main__":
    main()
