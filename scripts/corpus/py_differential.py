#!/usr/bin/env python3
"""Python parser differential: velko-pyparse against CPython's `ast.parse`
over the corpus that fetch_python_corpus.sh assembles.

  scripts/corpus/py_differential.py [--files LIST] [--sample N] [--spans N]
                                    [--seed S] [--tool PATH] [--jobs N]
                                    [--oracle PYTHON]

Prints the files the oracle accepts and we reject, the files it rejects and
we accept (the target for both is none), and, for a sample of N files both
accept (--spans, default 2000), every function, class, import alias and
name node whose byte span differs from the oracle's. Exit status 1 when
anything differs. The oracle is the newest CPython of 3.12 or later found
under pyenv or on the PATH; its verdicts are cached by file content, so
reruns only run our tool. Files that are not UTF-8 are left out: velko has
no text for them. Exit status 77 (a skip for the test suite): the tool, the
oracle or the corpus is missing.
"""

import argparse
import concurrent.futures
import glob
import hashlib
import json
import os
import random
import re
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
CACHE = os.environ.get('VELKO_CACHE') or os.path.expanduser('~/.cache/velko')
CHUNK = 400
TIMEOUT = 900
COOKIE = re.compile(rb'^[ \t\f]*#.*?coding[:=][ \t]*([-\w.]+)')


def skip(reason):
    print(f'SKIP: {reason}')
    sys.exit(77)


def version_of(python):
    try:
        out = subprocess.run([python, '-c', 'import sys; print("%d.%d.%d" % sys.version_info[:3])'],
                             capture_output=True, text=True, timeout=60).stdout.strip()
        return tuple(int(x) for x in out.split('.'))
    except (OSError, ValueError, subprocess.SubprocessError):
        return None


def find_oracle(explicit):
    """The newest CPython >= 3.12 (f-string positions are exact from 3.12)."""
    candidates = [explicit] if explicit else []
    root = os.environ.get('PYENV_ROOT') or os.path.expanduser('~/.pyenv')
    candidates += glob.glob(os.path.join(root, 'versions', '3.*', 'bin', 'python3'))
    for name in ('python3', 'python'):
        if shutil.which(name):
            candidates.append(shutil.which(name))
    best = None
    for c in candidates:
        v = version_of(c)
        if v and v >= (3, 12) and (best is None or v > best[0]):
            best = (v, c)
    return best


def non_utf8_cookie(data):
    lines = data.split(b'\n', 2)[:2]
    for line in lines:
        m = COOKIE.match(line)
        if m:
            name = m.group(1).decode('ascii', 'replace').lower().replace('_', '-')
            return not (name.startswith('utf-8') or name.startswith('utf8'))
        if line.strip() and not line.lstrip().startswith(b'#'):
            break
    return False


def map_chunks(fn, items, size, jobs):
    """Runs fn on chunks of items in parallel and merges the dicts it returns."""
    chunks = [items[i:i + size] for i in range(0, len(items), size)]
    results = {}
    with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
        for got in pool.map(fn, chunks):
            results.update(got)
    return results


def run_oracle(python, items, jobs):
    """items: [(mode, path)] -> {path: record}"""

    def one(chunk):
        text = ''.join(f'{m}\t{p}\n' for m, p in chunk)
        proc = subprocess.run([python, os.path.join(HERE, 'py_oracle.py')], input=text, capture_output=True,
                              text=True, timeout=TIMEOUT)
        got = {}
        for line in proc.stdout.splitlines():
            rec = json.loads(line)
            got[rec['path']] = rec
        return got

    return map_chunks(one, items, CHUNK * 2, jobs)


def run_tool(tool, paths, spans, jobs):
    """-> {path: (verdict, message, [[kind, start, end]])}"""

    def one(chunk):
        cmd = [tool, '--stdin'] + (['--spans'] if spans else [])
        try:
            proc = subprocess.run(cmd, input='\n'.join(chunk) + '\n', capture_output=True, text=True,
                                  errors='replace', timeout=TIMEOUT)
            out, status = proc.stdout, proc.returncode
        except subprocess.TimeoutExpired as e:
            out = e.stdout.decode(errors='replace') if isinstance(e.stdout, bytes) else (e.stdout or '')
            status = 'timeout'
        got, current = {}, None
        for line in out.splitlines():
            if line.startswith('\t'):
                if current:
                    kind, start, end = line[1:].split('\t')
                    current[2].append([kind, int(start), int(end)])
                continue
            fields = line.split('\t', 2)
            if len(fields) >= 2:
                current = [fields[1], fields[2] if len(fields) > 2 else '', []]
                got[fields[0]] = current
        missing = [p for p in chunk if p not in got]
        if missing and len(chunk) > 1:
            # A crash or hang: run the rest one by one to pin it on a file.
            for p in missing:
                got.update(one([p]))
        elif missing:
            got[missing[0]] = ['crash', f'tool ended with {status}', []]
        return got

    return map_chunks(one, paths, CHUNK, jobs)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--files', default=os.path.join(CACHE, 'pycorpus', 'python.files'))
    ap.add_argument('--sample', type=int, default=0, help='check N random files (0: all)')
    ap.add_argument('--spans', type=int, default=2000, help='compare the spans of N accepted files')
    ap.add_argument('--seed', type=int, default=1)
    ap.add_argument('--tool', default=os.path.join(REPO, 'build', 'velko-pyparse'))
    ap.add_argument('--jobs', type=int, default=3)
    ap.add_argument('--oracle')
    ap.add_argument('--show', type=int, default=50, help='list at most N files per difference')
    args = ap.parse_args()

    if not os.access(args.tool, os.X_OK):
        skip(f'{args.tool} is not built')
    oracle = find_oracle(args.oracle)
    if not oracle:
        skip('no CPython 3.12 or later to serve as the oracle')
    version, python = oracle
    if not os.path.isfile(args.files):
        skip(f'no corpus list at {args.files} (scripts/corpus/fetch_python_corpus.sh)')
    with open(args.files) as f:
        paths = [line.rstrip('\n') for line in f if line.strip()]
    rng = random.Random(args.seed)
    if args.sample and args.sample < len(paths):
        paths = sorted(rng.sample(paths, args.sample))

    texts, not_utf8, span_ok = {}, 0, set()
    for p in paths:
        try:
            with open(p, 'rb') as f:
                data = f.read()
        except OSError:
            continue
        body = data[3:] if data.startswith(b'\xef\xbb\xbf') else data
        try:
            body.decode('utf-8')
        except UnicodeDecodeError:
            not_utf8 += 1
            continue
        texts[p] = hashlib.sha1(data).hexdigest()
        if not non_utf8_cookie(data):
            span_ok.add(p)
    paths = [p for p in paths if p in texts]
    span_paths = set(rng.sample(sorted(span_ok), min(args.spans, len(span_ok))))

    # Oracle verdicts, cached by content.
    cache_path = os.path.join(CACHE, 'pycorpus', 'oracle-%d.%d.%d.json' % version)
    try:
        with open(cache_path) as f:
            cache = json.load(f)
    except (OSError, ValueError):
        cache = {}
    def key(p):
        return texts[p] + ('S' if p in span_paths else 'V')
    todo = [('S' if p in span_paths else 'V', p) for p in paths if key(p) not in cache]
    if todo:
        print(f'oracle: CPython {".".join(map(str, version))} on {len(todo)} files', flush=True)
        for p, rec in run_oracle(python, todo, args.jobs).items():
            rec.pop('path', None)
            cache[key(p)] = rec
        os.makedirs(os.path.dirname(cache_path), exist_ok=True)
        with open(cache_path + '.tmp', 'w') as f:
            json.dump(cache, f)
        os.replace(cache_path + '.tmp', cache_path)

    ours = run_tool(args.tool, sorted(set(paths) - span_paths), False, args.jobs)
    ours.update(run_tool(args.tool, sorted(span_paths), True, args.jobs))

    accept_reject, reject_accept, crashes, span_diffs = [], [], [], []
    accepted = rejected = span_files = span_count = 0
    for p in paths:
        o = cache.get(key(p))
        u = ours.get(p)
        if o is None or u is None:
            crashes.append((p, 'no verdict'))
            continue
        if u[0] not in ('ok', 'error'):
            crashes.append((p, u[1]))
            continue
        if o['ok']:
            accepted += 1
        else:
            rejected += 1
        if o['ok'] and u[0] != 'ok':
            accept_reject.append((p, u[1]))
        elif not o['ok'] and u[0] == 'ok':
            reject_accept.append((p, o.get('msg', '')))
        elif o['ok'] and p in span_paths and 'spans' in o:
            span_files += 1
            theirs = sorted(map(tuple, o['spans']))
            mine = sorted(map(tuple, u[2]))
            span_count += len(theirs)
            if theirs != mine:
                only_t = sorted(set(theirs) - set(mine))
                only_m = sorted(set(mine) - set(theirs))
                span_diffs.append((p, only_t, only_m, max(len(only_t), len(only_m), 1)))

    def show(title, rows):
        print(f'{title}: {len(rows)}')
        for p, msg in rows[:args.show]:
            print(f'  {p}\n      {msg}')
        if len(rows) > args.show:
            print(f'  ... and {len(rows) - args.show} more')

    print(f'files: {len(paths)} (oracle accepts {accepted}, rejects {rejected}); '
          f'{not_utf8} not UTF-8 left out')
    show('oracle accepts, velko rejects', accept_reject)
    show('oracle rejects, velko accepts', reject_accept)
    show('tool crashed or hung', crashes)
    ndiff = sum(d[3] for d in span_diffs)
    print(f'spans: {span_files} files, {span_count} nodes compared, {ndiff} differences')
    for p, only_t, only_m, _ in span_diffs[:args.show]:
        print(f'  {p}\n      oracle only: {only_t[:5]}\n      velko only:  {only_m[:5]}')
    failed = accept_reject or reject_accept or crashes or span_diffs
    sys.exit(1 if failed else 0)


main()
