#!/usr/bin/env python3
"""Whether velko reads the project files of real trees as the tools that own
those files read them.

    scripts/corpus/project_files.py VELKO TREE...

Two checks on each TREE (a project directory: a package of the corpus, a
repository):

1. velko runs on the tree; every "Warning: cannot read|parse PATH: ..." it
   prints names a project file it could not use, and that file is handed to
   its own tool. A warning on a file its tool accepts is a fault.
2. Every package.json, tsconfig*.json and jsconfig*.json of the tree (and
   each file named in a parse warning) is read by velko's reader on its own,
   and by its tool: velko runs once more on a scratch tree that holds a copy
   of each file, alone in a folder with one source file, and its silence
   on a copy means it read that copy. A file velko reads and its tool
   refuses is read differently without a word: a fault too. (No output of
   velko shows what it took from a file, so the verdicts are compared, not
   the values.)

The tools:

  package.json and other .json files  node's JSON.parse (after a byte-order
                                      mark is stripped, as node does)
  tsconfig*.json, jsconfig*.json and  the TypeScript compiler's
  the files an "extends" names        readConfigFile, from the oracle cache
  pyproject.toml                      Python's tomllib
  anything that could not be read     a plain open() and read

The compiler's parser recurses once per level and throws when the machine
stack runs out (some hundreds of levels); a file it throws on is not
checked. Prints each tree's counts, each fault and file not checked, and
the totals; the exit status is 1 when there is a fault.
"""
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

CACHE = os.environ.get("VELKO_CACHE", os.path.expanduser("~/.cache/velko"))
TYPESCRIPT = os.path.join(CACHE, "oracle", "node_modules", "typescript")
WARNING = re.compile(r"^Warning: cannot (read|parse) (.+?): (.*)$")

# Reads [kind, path] pairs as JSON on standard input; writes one verdict a
# pair: ["accepted" | "refused" | "unknown", detail], and for a tsconfig file
# the compiler reads, its "paths" with their base ({baseUrl, paths}) or null.
NODE_CHECK = r"""
const fs = require('fs');
const typescript = process.argv[1];
let ts = null;
try { ts = require(typescript); } catch (e) {}
const out = [];
for (const [kind, file] of JSON.parse(fs.readFileSync(0, 'utf8'))) {
  try {
    if (kind === 'tsconfig') {
      if (!ts) { out.push(['unknown', 'no TypeScript compiler in ' + typescript]); continue; }
      const result = ts.readConfigFile(file, ts.sys.readFile);
      if (result.error) {
        out.push(['refused', ts.flattenDiagnosticMessageText(result.error.messageText, ' ')]);
        continue;
      }
      const options = result.config && result.config.compilerOptions;
      const paths = options && typeof options.paths === 'object' && !Array.isArray(options.paths) ? options.paths : null;
      const baseUrl = options && typeof options.baseUrl === 'string' ? options.baseUrl : '.';
      out.push(['accepted', 'tsc', paths ? {baseUrl, paths} : null]);
      continue;
    } else {
      let text = fs.readFileSync(file, 'utf8');
      if (text.charCodeAt(0) === 0xFEFF) text = text.slice(1);
      JSON.parse(text);
    }
    out.push(['accepted', kind === 'tsconfig' ? 'tsc' : 'node']);
  } catch (e) {
    if (e instanceof RangeError) out.push(['unknown', 'the tool itself failed: ' + e.message]);
    else out.push(['refused', String(e.message).split('\n')[0]]);
  }
}
process.stdout.write(JSON.stringify(out));
"""


def node_verdicts(files):
    """The tool's verdict on each (kind, path), kind 'json' or 'tsconfig'."""
    if not files:
        return []
    try:
        run = subprocess.run(["node", "-e", NODE_CHECK, TYPESCRIPT], input=json.dumps(files), capture_output=True,
                             text=True, timeout=1800)
    except FileNotFoundError:
        return [("unknown", "node is not installed", None)] * len(files)
    if run.returncode != 0:
        last = (run.stderr.strip().splitlines() or ["exit status " + str(run.returncode)])[-1]
        return [("unknown", "node failed: " + last, None)] * len(files)
    return [(v[0], v[1], v[2] if len(v) > 2 else None) for v in json.loads(run.stdout)]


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
    return node_verdicts([("tsconfig" if tsconfig_like else "json", path)])[0][:2]


def tsconfig_like(path, tree):
    """A tsconfig or jsconfig file, or a file that one of the tree extends."""
    name = os.path.basename(path)
    if name.startswith(("tsconfig", "jsconfig")):
        return True
    return not name == "package.json" and name.endswith(".json") and any(
        n.startswith(("tsconfig", "jsconfig")) for n in os.listdir(os.path.dirname(path) or tree))


def readable(path):
    try:
        with open(path, "rb"):
            return True
    except OSError:
        return False


def project_files(tree):
    """Every package.json, tsconfig*.json and jsconfig*.json below the tree,
    outside .git folders, in path order; those that cannot be read are left
    to the first check."""
    found = []
    for folder, dirs, files in os.walk(tree):
        dirs[:] = sorted(d for d in dirs if d != ".git")
        for name in sorted(files):
            if name == "package.json" or (name.startswith(("tsconfig", "jsconfig")) and name.endswith(".json")):
                path = os.path.join(folder, name)
                if os.path.isfile(path) and readable(path):
                    found.append(path)
    return found


def velko_warnings(velko, tree):
    """(verb, absolute path, reason) of each project file velko warns about."""
    run = subprocess.run([velko, "--no-colors", "-r", "silent", "."], cwd=tree, capture_output=True, text=True,
                         errors="replace", timeout=1800)
    warned = []
    for line in run.stderr.splitlines():
        m = WARNING.match(line)
        if m and not m.group(2).endswith("/"):
            verb, shown, reason = m.groups()
            warned.append((verb, os.path.normpath(os.path.join(tree, shown)), reason))
    return warned


SOURCE_EXTENSIONS = (".ts", ".tsx", ".mts", ".cts", ".js", ".jsx", ".mjs", ".cjs")
PROBE_ENTRY = "velko-probe-entry.js"


def alias_probes(folder, config):
    """For the "paths" that the compiler read ({baseUrl, paths}), the
    (specifier, file) pairs that velko must join if it read them too: a file
    made at the first target of each entry, and the specifier that leads to
    it. Entries whose key or target has a '*' short of its end, or whose
    target leaves the folder or is no source file, are left out."""
    probes = []
    if not config or os.path.isabs(config["baseUrl"]):
        return probes
    base = os.path.normpath(os.path.join(folder, config["baseUrl"]))
    for n, (key, targets) in enumerate(sorted(config["paths"].items())):
        if not isinstance(targets, list) or not targets or not isinstance(targets[0], str):
            continue
        target = targets[0]
        # velko joins what a '*' matched onto a target as a path: only
        # targets that end in "/*" (or are "*") mean the same to both.
        if key.startswith((".", "/")) or "*" in key[:-1] or "*" in target[:-1] or key.endswith("*") != target.endswith("*"):
            continue
        if target.endswith("*") and not (target == "*" or target.endswith("/*")):
            continue
        probe = f"velkoprobe{n}"
        specifier = key[:-1] + probe if key.endswith("*") else key
        relative = target[:-1] + probe if target.endswith("*") else target
        if os.path.isabs(relative):
            continue
        file = os.path.normpath(os.path.join(base, relative))
        if not file.endswith(SOURCE_EXTENSIONS):
            if os.path.splitext(file)[1]:
                continue
            file += ".ts"
        if not file.startswith(folder + os.sep) or os.path.basename(file) in ("tsconfig.json", PROBE_ENTRY):
            continue
        try:
            specifier.encode("utf-8"), file.encode("utf-8")
        except UnicodeEncodeError:
            continue  # a lone surrogate: no file name holds it
        if "\0" in file:
            continue
        probes.append((specifier, file))
    return probes


def velko_reader_verdicts(velko, files, configs):
    """velko's reader on each (kind, path): copied alone into a scratch
    folder under the name that picks the reader, beside one source file,
    the entry point; 'refused' with velko's reason when it warns, else
    'accepted'. For a tsconfig file, the entry imports through each alias
    that the compiler read (alias_probes): a probe file left unused is an
    alias velko did not read. Returns the verdicts and, per file, the
    specifiers velko did not follow, and the number of aliases probed."""
    verdicts = [("accepted", "")] * len(files)
    missed = [[] for _ in files]
    if not files:
        return verdicts, missed, 0
    scratch = os.path.realpath(tempfile.mkdtemp(prefix="velko-project-files-"))
    try:
        probe_of = {}  # probe file -> (index, specifier)
        for i, (kind, path) in enumerate(files):
            folder = os.path.join(scratch, str(i))
            os.mkdir(folder)
            shutil.copyfile(path, os.path.join(folder, "tsconfig.json" if kind == "tsconfig" else "package.json"))
            imports = []
            for specifier, file in alias_probes(folder, configs[i]):
                try:
                    os.makedirs(os.path.dirname(file), exist_ok=True)
                    with open(file, "w") as f:
                        f.write("export const probe = 1;\n")
                except OSError:
                    continue
                probe_of[file] = (i, specifier)
                imports.append(f"import {json.dumps(specifier)};\n")
            with open(os.path.join(folder, PROBE_ENTRY), "w") as f:
                f.write("".join(imports) + "export const x = 1;\n")
        report = os.path.join(scratch, "report")
        run = subprocess.run([velko, "--no-colors", "-r", "json", "-o", report, "--categories", "unused-file",
                              "--min-confidence", "0", "--entry", "*/" + PROBE_ENTRY, "."], cwd=scratch,
                             capture_output=True, text=True, errors="replace", timeout=1800)
        # The warnings stop after a few; the report names every file that
        # did not parse (the copies, since the entry points all parse).
        reasons = {}
        for line in run.stderr.splitlines():
            m = WARNING.match(line)
            if m and m.group(1) == "parse":
                reasons[m.group(2)] = m.group(3)
        with open(os.path.join(report, "velko-report.json")) as f:
            report_json = json.load(f)
        for shown in report_json["statistics"].get("unparsedFiles", []):
            index = shown.split("/")[0]
            if index.isdigit() and int(index) < len(files):
                verdicts[int(index)] = ("refused", reasons.get(shown, "(refused; the warnings stopped before it)"))
        for finding in report_json["findings"]:
            file = os.path.join(scratch, finding["path"])
            if file in probe_of:
                i, specifier = probe_of[file]
                missed[i].append(specifier)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    return verdicts, missed, len(probe_of)


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    velko, trees = os.path.abspath(sys.argv[1]), [os.path.abspath(t) for t in sys.argv[2:]]
    warned_findings = []  # (verb, path, reason, tool verdict, detail)
    differences = []      # (path, velko verdict, velko reason, tool verdict, detail)
    misread = []          # (path, specifiers of the aliases velko did not follow)
    unchecked = []        # (path, detail)
    totals = {"files": 0, "agree": 0, "probed": 0}
    for tree in trees:
        warned = velko_warnings(velko, tree)
        for verb, path, reason in warned:
            verdict, detail = tool_verdict(verb, path, tsconfig_like(path, tree))
            warned_findings.append((verb, path, reason, verdict, detail))
        paths = project_files(tree)
        seen = set(paths)
        for verb, path, _ in warned:
            if verb == "parse" and path.endswith(".json") and path not in seen and readable(path):
                paths.append(path)
                seen.add(path)
        files = [("tsconfig" if tsconfig_like(p, tree) else "json", p) for p in paths]
        theirs = node_verdicts(files)
        ours, missed, probed = velko_reader_verdicts(velko, files, [v[2] for v in theirs])
        totals["probed"] += probed
        agree = 0
        for (kind, path), (our, our_reason), (their, their_detail, _), specifiers in zip(files, ours, theirs, missed):
            if their == "unknown":
                unchecked.append((path, their_detail))
            elif our != their:
                differences.append((path, our, our_reason, their, their_detail))
            elif specifiers:
                misread.append((path, specifiers))
            else:
                agree += 1
        totals["files"] += len(files)
        totals["agree"] += agree
        refused_here = sum(1 for v in ours if v[0] == "refused")
        print(f"{len(warned):4d} warned  {len(files):5d} project files ({refused_here} refused by velko, "
              f"{agree} read as their tools read them, {probed} aliases probed)  {tree}")
    print()
    for verb, path, reason, verdict, detail in warned_findings:
        print(f"{verdict:8s}  cannot {verb} {path}: {reason}\n          its tool: {detail}")
    for path, our, our_reason, their, detail in differences:
        if our == "refused":
            print(f"FAULT     velko refuses what its tool reads: {path}: {our_reason}")
        else:
            print(f"FAULT     velko reads what its tool refuses, without a warning: {path}\n"
                  f"          its tool: {detail}")
    for path, specifiers in misread:
        print(f"FAULT     velko reads the \"paths\" of {path} otherwise than its tool, without a warning: "
              f"it does not follow {', '.join(specifiers)}")
    for path, detail in unchecked:
        print(f"unknown   {path}: {detail}")
    counts = {v: sum(1 for f in warned_findings if f[3] == v) for v in ("refused", "accepted", "unknown")}
    print(f"\n{len(trees)} trees, {len(warned_findings)} project files warned: {counts['refused']} refused by their "
          f"tools too, {counts['accepted']} accepted (faults), {counts['unknown']} not checked")
    print(f"{totals['files']} project files read alone: {totals['agree']} as their tools read them, "
          f"{len(differences)} with another verdict and {len(misread)} with other \"paths\" (faults), "
          f"{len(unchecked)} not checked; {totals['probed']} aliases of \"paths\" probed")
    return 1 if counts["accepted"] or differences or misread else 0


if __name__ == "__main__":
    sys.exit(main())
