"""Runs under the oracle Python (CPython 3.12 or later): the verdict of
`ast.parse` on each file named on standard input ("V\tpath" for the verdict
alone, "S\tpath" for the spans too), one JSON line per file on standard
output: {"path", "ok", "msg", "spans"}. Spans are [kind, start, end] in byte
offsets of the file for every function, class, import alias and name node,
converted from lineno/col_offset/end_lineno/end_col_offset."""

import ast
import json
import sys
import warnings

warnings.simplefilter('ignore')

KINDS = {ast.FunctionDef: 'def', ast.AsyncFunctionDef: 'def', ast.ClassDef: 'class',
         ast.alias: 'alias', ast.Name: 'name'}


def line_starts(data):
    """Byte offset of each line's start; lines end at \\n, \\r\\n or \\r,
    as the tokenizer reads them."""
    starts = [0]
    i, n = 0, len(data)
    while i < n:
        c = data[i]
        if c == 0x0A:
            starts.append(i + 1)
        elif c == 0x0D:
            if i + 1 < n and data[i + 1] == 0x0A:
                i += 1
            starts.append(i + 1)
        i += 1
    return starts


def spans(tree, data):
    starts = line_starts(data)
    bom = 3 if data.startswith(b'\xef\xbb\xbf') else 0
    out = []
    for node in ast.walk(tree):
        kind = KINDS.get(type(node))
        if kind is None:
            continue
        def offset(line, col):
            return starts[line - 1] + col + (bom if line == 1 else 0)
        out.append([kind, offset(node.lineno, node.col_offset), offset(node.end_lineno, node.end_col_offset)])
    out.sort()
    return out


def main():
    for line in sys.stdin:
        mode, _, path = line.rstrip('\n').partition('\t')
        rec = {'path': path}
        try:
            with open(path, 'rb') as f:
                data = f.read()
            tree = ast.parse(data)
            rec['ok'] = True
            if mode == 'S':
                rec['spans'] = spans(tree, data)
        except (SyntaxError, ValueError, MemoryError, RecursionError, UnicodeError) as e:
            rec['ok'] = False
            rec['msg'] = f'{type(e).__name__}: {e}'
        print(json.dumps(rec), flush=True)


main()
