#!/usr/bin/env python3
"""Runs the real Rust compiler on the fixture workspace, then velko on its output.

    scripts/rust/cargo_check.py [PATH/TO/velko] [--capture]

The workspace (tests/fixtures/rust-cargo-workspace/project) is copied to a
temporary directory, so no target/ lands in the repository, and checked
there with `cargo check --message-format=json --all-targets` (offline: it
has no dependencies outside itself). velko then reads that output twice,
without and with --include-tests. Each run must report exactly the items
planted in the sources, at their lines, each with as many lines as its
marker's last number says (when it has one):

    fn dead() {}  // planted: unused-symbol dead 1
    fn only_in_tests() {}  // planted-test: unused-symbol only_in_tests

"planted" items are reported by both runs, "planted-test" items (in a test
target) only by the run with --include-tests, with confidence 85.

--capture rewrites the fixture's cargo-check.jsonl from this compiler run,
with the temporary directory cut from every path so the file works from
any clone. Exit status 77 (a skip) when cargo is not installed.
"""
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
WORKSPACE = os.path.join(REPO, "tests", "fixtures", "rust-cargo-workspace", "project")
CAPTURED = "cargo-check.jsonl"
MARKER = re.compile(r"//\s*(planted|planted-test):\s*(\S+)\s+(\S+)(?:\s+(\d+))?\s*$")


def find_cargo():
    for candidate in (os.environ.get("CARGO"), shutil.which("cargo"),
                      os.path.expanduser("~/.cargo/bin/cargo")):
        if candidate and os.path.isfile(candidate) and os.access(candidate, os.X_OK):
            return candidate
    return None


def planted_items(root):
    """(path, line, category, name) -> (marker kind, lines or None), from the sources."""
    items = {}
    for dirpath, dirnames, names in os.walk(root):
        dirnames[:] = [d for d in dirnames if d != "target"]
        for name in names:
            if not name.endswith(".rs"):
                continue
            path = os.path.join(dirpath, name)
            rel = os.path.relpath(path, root).replace(os.sep, "/")
            with open(path, encoding="utf-8") as f:
                for number, line in enumerate(f, 1):
                    m = MARKER.search(line)
                    if m:
                        lines = int(m.group(4)) if m.group(4) else None
                        items[(rel, number, m.group(2), m.group(3))] = (m.group(1), lines)
    return items


def run_velko(velko, cwd, extra):
    out = os.path.join(cwd, "report")
    proc = subprocess.run([velko, "--rust-diagnostics", CAPTURED, "-r", "json", "-o", out] + extra,
                          cwd=cwd, capture_output=True, text=True, timeout=120)
    if proc.returncode != 0:
        sys.exit(f"velko failed ({proc.returncode}):\n{proc.stdout}{proc.stderr}")
    with open(os.path.join(out, "velko-report.json"), encoding="utf-8") as f:
        return json.load(f)


def check(report, expected, label):
    """expected: key -> (confidence, lines or None)."""
    found = {}
    for finding in report["findings"]:
        if finding["language"] != "rust":
            continue
        key = (finding["path"], finding["start"]["line"], finding["category"], finding["name"])
        found[key] = (finding["confidence"], finding["lines"])
    failures = []
    for key, (confidence, lines) in sorted(expected.items()):
        if key not in found:
            failures.append(f"{label}: missing {key}")
            continue
        if found[key][0] != confidence:
            failures.append(f"{label}: {key} has confidence {found[key][0]}, expected {confidence}")
        if lines is not None and found[key][1] != lines:
            failures.append(f"{label}: {key} spans {found[key][1]} lines, expected {lines}")
    for key in sorted(set(found) - set(expected)):
        failures.append(f"{label}: unexpected {key}")
    print(f"{label}: {len(found)} Rust findings, {len(expected)} planted")
    return failures


def portable(text, workspace):
    """The captured output with the temporary workspace cut from every path."""
    for prefix in {workspace, os.path.realpath(workspace)}:
        text = text.replace(prefix + "/", "").replace(prefix, ".")
    return text


def main():
    args = [a for a in sys.argv[1:] if a != "--capture"]
    capture = "--capture" in sys.argv[1:]
    velko = os.path.abspath(args[0]) if args else os.path.join(REPO, "build", "velko")
    if not os.access(velko, os.X_OK):
        print(f"SKIP: {velko} is not built yet")
        return 77
    cargo = find_cargo()
    if not cargo:
        print("SKIP: cargo is not installed")
        return 77

    scratch = tempfile.mkdtemp(prefix="velko-cargo-")
    try:
        workspace = os.path.join(scratch, "workspace")
        shutil.copytree(WORKSPACE, workspace, ignore=shutil.ignore_patterns(CAPTURED, "target"))
        env = dict(os.environ, CARGO_TARGET_DIR=os.path.join(workspace, "target"), CARGO_TERM_COLOR="never")
        proc = subprocess.run([cargo, "check", "--offline", "--message-format=json", "--all-targets"],
                              cwd=workspace, env=env, capture_output=True, text=True, timeout=600)
        if proc.returncode != 0:
            sys.exit(f"cargo check failed ({proc.returncode}):\n{proc.stderr}")
        output = portable(proc.stdout, workspace)
        with open(os.path.join(workspace, CAPTURED), "w", encoding="utf-8") as f:
            f.write(output)

        planted = planted_items(workspace)
        production = {key: (100, lines) for key, (kind, lines) in planted.items() if kind == "planted"}
        with_tests = dict(production)
        with_tests.update({key: (85, lines) for key, (kind, lines) in planted.items() if kind == "planted-test"})
        failures = check(run_velko(velko, workspace, []), production, "default")
        failures += check(run_velko(velko, workspace, ["--include-tests"]), with_tests, "--include-tests")
        if failures:
            print("\n".join(failures))
            return 1
        if capture:
            with open(os.path.join(WORKSPACE, CAPTURED), "w", encoding="utf-8") as f:
                f.write(output)
            print(f"captured {os.path.join(WORKSPACE, CAPTURED)}")
        return 0
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
