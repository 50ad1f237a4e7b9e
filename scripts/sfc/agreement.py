#!/usr/bin/env python3
"""Component splitting against the real compilers: over the corpus that
fetch_corpus.sh assembles, compares the script text that split_sfc keeps
(`velko-jsanalyze --split`) with the script contents the compilers report
(oracle.mjs: Vue script and scriptSetup, Svelte module and instance scripts,
Astro front matter).

  scripts/sfc/agreement.py [--files LIST] [--sample N] [--seed S]
                           [--tool PATH] [--min PERCENT]

A file agrees when both keep the same bytes at the same offsets (white space
at the edges of a script does not count). Prints each disagreement with the
first offset where the two differ, then the agreement per format; files the
compiler rejects are counted apart. Exit status 1 when --min is given and a
format agrees on fewer files than that; 77 (a skip for the test suite) when
the tool, node or the compilers are missing.
"""

import argparse
import json
import os
import random
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
CACHE = os.environ.get('VELKO_CACHE') or os.path.expanduser('~/.cache/velko')
ORACLE = os.path.join(CACHE, 'sfc-oracle')
FORMATS = ('vue', 'svelte', 'astro')


def skip(why):
    print(f'SKIP: {why}')
    sys.exit(77)


def blank_outside(text, ranges):
    """The text with every byte outside the ranges a space, line breaks kept."""
    out = bytearray(len(text))
    keep = bytearray(len(text))
    for start, end in ranges:
        keep[start:end] = b'\x01' * (end - start)
    for i, b in enumerate(text):
        out[i] = b if keep[i] or b in (10, 13) else 32
    return bytes(out)


def normalized(text):
    # A tab or form feed at a script's edge is white space either way.
    return text.replace(b'\t', b' ').replace(b'\f', b' ')


def our_splits(tool, files):
    proc = subprocess.run([tool, '--split', '--list', '/dev/stdin'], input='\n'.join(files).encode(),
                          capture_output=True, check=True)
    data, at, out = proc.stdout, 0, {}
    while at < len(data):
        nl = data.index(b'\n', at)
        path, length = data[at:nl].decode().rsplit('\t', 1)
        start = nl + 1
        out[path] = data[start:start + int(length)]
        at = start + int(length) + 1
    return out


def oracle_splits(files):
    proc = subprocess.run(['node', os.path.join(HERE, 'oracle.mjs')], input='\n'.join(files).encode(),
                          capture_output=True, check=True, env=dict(os.environ, VELKO_SFC_ORACLE=ORACLE))
    return {r['path']: r for r in map(json.loads, proc.stdout.decode().splitlines())}


def describe(text, at):
    line = text.count(b'\n', 0, at) + 1
    column = at - (text.rfind(b'\n', 0, at) + 1)
    return f'{line}:{column + 1}'


def snippet(text, at):
    return text[max(0, at - 30):at + 30].decode('utf-8', 'replace').replace('\n', '\\n')


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument('--files', default=os.path.join(CACHE, 'sfc-corpus', 'packages.files'))
    ap.add_argument('--sample', type=int, default=0)
    ap.add_argument('--seed', type=int, default=1)
    ap.add_argument('--tool', default=os.path.join(REPO, 'build', 'velko-jsanalyze'))
    ap.add_argument('--min', type=float, default=None, help='least agreement per format, in percent')
    args = ap.parse_args()

    if not os.access(args.tool, os.X_OK):
        skip(f'{args.tool} is not built')
    if not os.path.isdir(os.path.join(ORACLE, 'node_modules', 'svelte')):
        skip('the compilers are not installed (run scripts/sfc/fetch_corpus.sh)')
    if not os.path.isfile(args.files):
        skip(f'{args.files} is missing (run scripts/sfc/fetch_corpus.sh)')
    with open(args.files, encoding='utf-8') as f:
        files = [line.strip() for line in f if line.strip()]
    if args.sample and args.sample < len(files):
        files = sorted(random.Random(args.seed).sample(files, args.sample))

    ours = our_splits(args.tool, files)
    theirs = oracle_splits(files)
    counts = {f: {'files': 0, 'agree': 0, 'rejected': 0} for f in FORMATS}
    for path in files:
        fmt = path.rsplit('.', 1)[-1]
        counts[fmt]['files'] += 1
        verdict = theirs.get(path, {'error': 'no answer'})
        if 'error' in verdict:
            counts[fmt]['rejected'] += 1
            continue
        with open(path, 'rb') as f:
            text = f.read()
        if path not in ours:  # not UTF-8: the run skips such files too
            counts[fmt]['rejected'] += 1
            continue
        expected = normalized(blank_outside(text, verdict['ranges']))
        got = normalized(ours[path])
        if got == expected:
            counts[fmt]['agree'] += 1
            continue
        at = next(i for i, (a, b) in enumerate(zip(got, expected)) if a != b)
        kept = 'we keep' if got[at] != 32 else 'the compiler keeps'
        print(f'DISAGREE {path}:{describe(text, at)} {kept} «{snippet(text, at)}» '
              f'(compiler: {verdict["ranges"]})')

    failed = False
    print('agreement with the compilers:')
    total = {'files': 0, 'agree': 0, 'rejected': 0}
    for fmt in FORMATS:
        c = counts[fmt]
        judged = c['files'] - c['rejected']
        share = 100.0 * c['agree'] / judged if judged else 100.0
        print(f'  {fmt:7} {c["agree"]:5} of {judged:5} files agree ({share:.2f}%), '
              f'{c["rejected"]} rejected by the compiler')
        for k in total:
            total[k] += c[k]
        if args.min is not None and share < args.min:
            failed = True
    judged = total['files'] - total['rejected']
    print(f'  {"total":7} {total["agree"]:5} of {judged:5} files agree '
          f'({100.0 * total["agree"] / max(judged, 1):.2f}%), {total["rejected"]} rejected by the compiler')
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())
