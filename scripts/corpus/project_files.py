#!/usr/bin/env python3
"""Which project files velko warns about on real trees, and whether the tools
that own those files refuse them too.

    scripts/corpus/project_files.py VELKO TREE...

velko runs on each TREE (a project directory: a package of the corpus, a
repository); every "Warning: cannot read|parse PATH: ..." it prints names a
project file it could not use. Each is then handed to the tool that reads
such a file for real:

  package.json and other .json files  node's JSON.parse (after a byte-order
                                      mark is stripped, as node does)
  tsconfig*.json, jsconfig*.json and  the TypeScript compiler's
  the files an "extends" names        readConfigFile, from the oracle cache
  pyproject.toml                      Python's tomllib
  anything that could not be read     a plain open() and read

Prints one line per tree with its count of warnings, then each warning with
the tool's verdict, then the totals. A warning on a file its tool accepts is
a fault in velko's reader: the exit status is 1 when there is one.
"""
import json
import os
import re
import subprocess
import sys

CACHE = os.environ.get("VELKO_CACHE", os.path.expanduser("~/.cache/velko"))
TYPESCRIPT = os.path.join(CACHE, "oracle", "node_modules", "typescript")
WARNING = re.compile(r"^Warning: cannot (read|parse) (.+?): (.*)$")

NODE_CHECK = r"""
const fs = require('fs');
const [kind, file, typescript] = process.argv.slice(1);
try {
  if (kind === 'tsconfig') {
    const ts = require(typescript);
    const result = ts.readConfigFile(file, ts.sys.readFile);
    if (result.error) throw new Error(ts.flattenDiagnosticMessageText(result.error.messageText, ' '));
  } else {
    let text = fs.readFileSync(file, 'utf8');
    if (text.charCodeAt(0) === 0xFEFF) text = text.slice(1);
    JSON.parse(text);
  }
  console.log('accepted');
} catch (e) {
  console.log('refused: ' + String(e.message).split('\n')[0]);
}
"""


def tool_verdict(verb, path, tsconfig_like):
    """('refused' | 'accepted' | 'unknown', detail) from the file's own tool."""
    if verb == "read":
        try:
            with open(path, "rb") as f:
                f.read()
            return "accepted", "open() reads it"
        except OSError as e:
            return "refused", "open(): " + e.strerror
    name = os.path.basename(path)
    if name == "pyproject.toml" or name.endswith(".toml"):
        import tomllib
        try:
            with open(path, "rb") as f:
                tomllib.load(f)
            return "accepted", "tomllib"
        except tomllib.TOMLDecodeError as e:
            return "refused", "tomllib: " + str(e)
    kind = "tsconfig" if tsconfig_like else "json"
    if kind == "tsconfig" and not os.path.isdir(TYPESCRIPT):
        return "unknown", "no TypeScript compiler in " + TYPESCRIPT
    try:
        out = subprocess.run(["node", "-e", NODE_CHECK, kind, path, TYPESCRIPT], capture_output=True,
                             text=True, timeout=60).stdout.strip()
    except FileNotFoundError:
        return "unknown", "node is not installed"
    if out.startswith("accepted"):
        return "accepted", "node" if kind == "json" else "tsc"
    return "refused", out[len("refused: "):]


def tsconfig_like(path, tree):
    """A tsconfig or jsconfig file, or a file that one of the tree extends."""
    name = os.path.basename(path)
    if name.startswith(("tsconfig", "jsconfig")):
        return True
    return not name == "package.json" and name.endswith(".json") and any(
        n.startswith(("tsconfig", "jsconfig")) for n in os.listdir(os.path.dirname(path) or tree))


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    velko, trees = os.path.abspath(sys.argv[1]), sys.argv[2:]
    findings = []
    for tree in trees:
        run = subprocess.run([velko, "--no-colors", "-r", "silent", "."], cwd=tree, capture_output=True,
                             text=True, errors="replace", timeout=600)
        warned = []
        for line in run.stderr.splitlines():
            m = WARNING.match(line)
            if m and not m.group(2).endswith("/"):
                verb, shown, reason = m.groups()
                path = shown if os.path.isabs(shown) else os.path.join(tree, shown)
                warned.append((verb, path, reason))
        print(f"{len(warned):4d}  {tree}")
        for verb, path, reason in warned:
            verdict, detail = tool_verdict(verb, path, tsconfig_like(path, tree))
            findings.append((verb, path, reason, verdict, detail))
    print()
    for verb, path, reason, verdict, detail in findings:
        print(f"{verdict:8s}  cannot {verb} {path}: {reason}\n          its tool: {detail}")
    counts = {v: sum(1 for f in findings if f[3] == v) for v in ("refused", "accepted", "unknown")}
    print(f"\n{len(trees)} trees, {len(findings)} project files warned: {counts['refused']} refused by their "
          f"tools too, {counts['accepted']} accepted (faults), {counts['unknown']} not checked")
    return 1 if counts["accepted"] else 0


if __name__ == "__main__":
    sys.exit(main())
