#!/usr/bin/env python3
"""Checks that the README's examples are the files the tests run.

Each row of EXAMPLES names a README section, the fence of the block in it
and the file of the repository that the block must equal byte for byte:
an end-to-end case runs that file, so the README shows what is tested.

Usage: readme_examples.py REPOSITORY_ROOT
"""
import difflib
import os
import sys

# (section heading, fence that opens the block, file the block must equal)
EXAMPLES = [
    ("## Framework definitions", "```yaml",
     "tests/fixtures/frameworks-readme-example/project/velko.frameworks.yaml"),
]


def block(readme, heading, fence):
    """The first fenced block opened by `fence` in the section under
    `heading` (up to the next heading of the same level), or None."""
    lines = readme.splitlines(keepends=True)
    level = heading.split(" ", 1)[0] + " "
    inside = False
    body = None
    for line in lines:
        text = line.rstrip("\n")
        if not inside:
            inside = text == heading
            continue
        if body is None:
            if text.startswith(level):
                return None
            if text == fence:
                body = []
            continue
        if text == "```":
            return "".join(body)
        body.append(line)
    return None


def main():
    root = sys.argv[1]
    with open(os.path.join(root, "README.md"), encoding="utf-8", newline="") as f:
        readme = f.read()
    failures = []
    for heading, fence, rel in EXAMPLES:
        shown = block(readme, heading, fence)
        if shown is None:
            failures.append(f"README.md: no {fence} block under {heading!r}")
            continue
        with open(os.path.join(root, rel), encoding="utf-8", newline="") as f:
            tested = f.read()
        if shown != tested:
            diff = difflib.unified_diff(tested.splitlines(keepends=True), shown.splitlines(keepends=True),
                                        rel, f"README.md ({heading})")
            failures.append("".join(diff))
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
