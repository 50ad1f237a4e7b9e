#!/usr/bin/env python3
"""Parser differential: velko-jsparse against the TypeScript compiler's syntax
verdicts over the corpus that fetch_corpus.sh assembles.

  scripts/corpus/differential.py [--files LIST] [--sample N] [--seed S]
                                 [--tool PATH] [--scope] [--jobs N]

Prints the files the oracle accepts and we stop on (the target is none: exit
status 1 otherwise), the files the oracle rejects and we accept, and totals.
The oracle's verdicts are cached by file content, so reruns only run our tool.
Exit status 77 (a skip for the test suite): the tool or the oracle is missing.
"""

import argparse
import concurrent.futures
import hashlib
import os
import random
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
CACHE = os.environ.get('VELKO_CACHE') or os.path.expanduser('~/.cache/velko')
TYPESCRIPT = os.path.join(CACHE, 'oracle', 'node_modules', 'typescript')
CHUNK = 250           # files per run of our tool
ORACLE_CHUNK = 2000   # files per run of the oracle, which starts slowly
CHUNK_TIMEOUT = 600   # seconds; a run past it counts as hung


def skip(reason):
    print(f'SKIP: {reason}')
    sys.exit(77)


def kind(path):
    """The part of the name that picks the source type: .d.ts, .tsx, .mjs..."""
    m = re.search(r'(\.d\.[cm]?ts|\.[^./]+)$', path)
    return m.group(1) if m else ''


def run_lines(cmd, paths, stdin_list, env):
    """Runs cmd on paths (as arguments, or one a line on standard input) and
    returns {path: (verdict, message)} for the lines it printed, its exit
    status and its standard error."""
    args = cmd if stdin_list else cmd + paths
    text = '\n'.join(paths) + '\n' if stdin_list else None
    try:
        proc = subprocess.run(args, input=text, capture_output=True, text=True,
                              errors='replace', timeout=CHUNK_TIMEOUT, env=env)
        out, status, err = proc.stdout, proc.returncode, proc.stderr
    except subprocess.TimeoutExpired as e:
        out = e.stdout.decode(errors='replace') if isinstance(e.stdout, bytes) else (e.stdout or '')
        status, err = 'timeout', ''
    got = {}
    for line in out.splitlines():
        fields = line.split('\t', 2)
        if len(fields) >= 2:
            got[fields[0]] = (fields[1], fields[2] if len(fields) > 2 else '')
    return got, status, err


def describe(status):
    if status == 'timeout':
        return f'no verdict within {CHUNK_TIMEOUT} s'
    if status < 0:
        return f'killed by signal {-status}'
    return f'exit status {status} and no verdict'


def run_chunks(cmd, paths, jobs, size, stdin_list=False, env=None):
    """Runs cmd over paths in parallel chunks. Files a crashed or hung run
    left without a verdict are run alone, to pin the failure on one file."""
    chunks = [paths[i:i + size] for i in range(0, len(paths), size)]
    results = {}
    with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
        errors, strangers = [], []
        for chunk, (got, _, err) in zip(chunks, pool.map(lambda c: run_lines(cmd, c, stdin_list, env), chunks)):
            results.update(got)
            errors.append(err)
            strangers += sorted(set(got) - set(chunk))[:1]
        # Not a crash on some file: the command does not run at all, or names
        # the files otherwise than it was given them.
        if strangers:
            sys.exit(f'{" ".join(cmd)} printed a verdict for {strangers[0]}, a path it was not given')
        if paths and not results:
            sys.exit(f'{" ".join(cmd)} printed no verdict:\n' + next((e for e in errors if e), '')[:2000])
        missing = [p for p in paths if p not in results]
        for p, (got, status, _) in zip(missing, pool.map(lambda p: run_lines(cmd, [p], stdin_list, env), missing)):
            results[p] = got.get(p) or ('crash', describe(status))
    return results


def oracle_verdicts(paths, jobs):
    """The oracle's verdict per path, from the cache where the same content
    of the same kind was judged before by the same oracle."""
    if not os.path.isdir(TYPESCRIPT):
        skip(f'the oracle is not installed in {TYPESCRIPT} (run scripts/corpus/fetch_corpus.sh)')
    script = os.path.join(HERE, 'oracle.js')
    with open(os.path.join(TYPESCRIPT, 'package.json')) as f:
        ts_version = re.search(r'"version"\s*:\s*"([^"]+)"', f.read()).group(1)
    with open(script, 'rb') as f:
        script_id = hashlib.sha256(f.read()).hexdigest()[:12]
    cache_path = os.path.join(CACHE, 'oracle', f'verdicts-{ts_version}-{script_id}.tsv')
    cache = {}
    if os.path.exists(cache_path):
        with open(cache_path, encoding='utf-8') as f:
            for line in f:
                key, verdict, message = line.rstrip('\n').split('\t', 2)
                cache[key] = (verdict, message)
    keys = {}
    for p in paths:
        with open(p, 'rb') as f:
            keys[p] = hashlib.sha256(f.read()).hexdigest() + kind(p)
    todo = [p for p in paths if keys[p] not in cache]
    if todo:
        env = dict(os.environ, VELKO_TYPESCRIPT=TYPESCRIPT)
        fresh = run_chunks(['node', script], todo, jobs, ORACLE_CHUNK, stdin_list=True, env=env)
        with open(cache_path, 'a', encoding='utf-8') as f:
            for p in todo:
                verdict, message = fresh[p]
                if verdict in ('ok', 'fatal'):
                    cache[keys[p]] = (verdict, message)
                    f.write(f'{keys[p]}\t{verdict}\t{message}\n')
    return {p: cache.get(keys[p], ('crash', 'the oracle failed')) for p in paths}, ts_version


def main():
    ap = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    ap.add_argument('--files', default=os.path.join(CACHE, 'corpus', 'packages.files'),
                    help='file list, one path a line (default: the full corpus)')
    ap.add_argument('--sample', type=int, help='check N files drawn from the list')
    ap.add_argument('--seed', type=int, default=1, help='seed of the sample (default 1)')
    ap.add_argument('--tool', default=os.path.join(REPO, 'build', 'velko-jsparse'))
    ap.add_argument('--scope', action='store_true',
                    help='have the tool run its scope analysis too, to catch crashes there')
    ap.add_argument('--jobs', type=int, default=max(1, (os.cpu_count() or 2) // 2))
    args = ap.parse_args()

    if not os.access(args.tool, os.X_OK):
        skip(f'{args.tool} is not built')
    if not os.path.exists(args.files):
        sys.exit(f'{args.files}: no such file list (run scripts/corpus/fetch_corpus.sh)')
    with open(args.files) as f:
        paths = [line.rstrip('\n') for line in f if line.strip()]
    total = len(paths)
    if args.sample and args.sample < total:
        paths = sorted(random.Random(args.seed).sample(paths, args.sample))

    oracle, ts_version = oracle_verdicts(paths, args.jobs)
    ours = run_chunks([args.tool] + ['--scope'] * args.scope, paths, args.jobs, CHUNK)

    root = os.path.commonpath(paths) if len(paths) > 1 else os.path.dirname(paths[0])
    def show(title, rows):
        print(f'{title}: {len(rows)}')
        for p, message in rows:
            print(f'  {os.path.relpath(p, root)}\t{message}')

    crashed = [(p, ours[p][1]) for p in paths if ours[p][0] not in ('ok', 'fatal')]
    we_stop = [(p, ours[p][1]) for p in paths if oracle[p][0] == 'ok' and ours[p][0] == 'fatal']
    we_accept = [(p, oracle[p][1]) for p in paths if oracle[p][0] == 'fatal' and ours[p][0] == 'ok']
    oracle_failed = [(p, oracle[p][1]) for p in paths if oracle[p][0] not in ('ok', 'fatal')]
    size = sum(os.path.getsize(p) for p in paths)
    sampled = f' (sample of {total}, seed {args.seed})' if len(paths) < total else ''
    print(f'{len(paths)} files{sampled}, {size / 1e6:.1f} MB under {root}; oracle: typescript {ts_version}')
    show('oracle accepts, we stop', we_stop)
    show('oracle rejects, we accept', we_accept)
    show('we crashed, hung or printed no verdict', crashed)
    both_ok = sum(1 for p in paths if oracle[p][0] == ours[p][0] == 'ok')
    both_stop = sum(1 for p in paths if oracle[p][0] == ours[p][0] == 'fatal')
    print(f'agree: {both_ok + both_stop} (both accept {both_ok}, both stop {both_stop})')
    if oracle_failed:
        show('the oracle failed', oracle_failed)
    return 1 if we_stop or crashed else 0


if __name__ == '__main__':
    sys.exit(main())
