#!/usr/bin/env python3
"""Reads the Markdown, Checkstyle and HTML reports of one run back as their
readers do and checks that every path reads as the JSON report of the same
run holds it.

  read_back.py REPORT_DIR

REPORT_DIR holds velko-report.{json,md,xml,html}. The Markdown goes through
cmark-gfm with its table extension, the XML and the HTML through Python's
own parsers. Characters that a format cannot carry are expected as that
format shows them: the terminal's visible escapes in Markdown; in XML and
HTML the control characters other than tab, line feed and carriage return
are dropped. Exit status 1 on any difference.
"""
import html.parser
import json
import os
import subprocess
import sys
import xml.dom.minidom


def visible(text):
    out = []
    for ch in text:
        c = ord(ch)
        if ch in "\n\r\t":
            out.append({"\n": "\\n", "\r": "\\r", "\t": "\\t"}[ch])
        elif c < 0x20 or c == 0x7F:
            out.append("\\x%02x" % c)
        elif 0x80 <= c <= 0x9F:
            out.append("\\u%04x" % c)
        else:
            out.append(ch)
    return "".join(out)


def xml_text(text):
    return "".join(ch for ch in text if ord(ch) >= 0x20 or ch in "\t\n\r")


class Cells(html.parser.HTMLParser):
    """The text of every td, row by row, with the class of each cell."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.rows = []
        self.cell = None

    def handle_starttag(self, tag, attrs):
        if tag == "tr":
            self.rows.append([])
        elif tag == "td":
            self.cell = [dict(attrs).get("class", ""), ""]

    def handle_endtag(self, tag):
        if tag == "td" and self.cell is not None:
            self.rows[-1].append(tuple(self.cell))
            self.cell = None

    def handle_data(self, data):
        if self.cell is not None:
            self.cell[1] += data


def table_rows(page):
    parser = Cells()
    parser.feed(page)
    return [row for row in parser.rows if row]


def main():
    out = sys.argv[1]
    read = lambda name: open(os.path.join(out, name), encoding="utf-8", newline="").read()
    findings = json.loads(read("velko-report.json"))["findings"]
    locations = ["%s:%d:%d" % (f["path"], f["start"]["line"], f["start"]["column"] + 1) for f in findings]
    failures = []

    def expect(label, actual, expected):
        if sorted(actual) != sorted(expected):
            failures.append("%s:\n  read   %r\n  wanted %r" % (label, sorted(actual), sorted(expected)))

    rendered = subprocess.run(["cmark-gfm", "-e", "table"], input=read("velko-report.md").encode("utf-8"),
                              capture_output=True, check=True).stdout.decode("utf-8")
    md_rows = [row for row in table_rows(rendered) if len(row) == 4 and row[2][1].endswith("%")]
    expect("Markdown location cells", [row[0][1] for row in md_rows], [visible(l) for l in locations])

    dom = xml.dom.minidom.parse(os.path.join(out, "velko-report.xml"))
    expect("Checkstyle file names", [e.getAttribute("name") for e in dom.getElementsByTagName("file")],
           sorted({xml_text(f["path"]) for f in findings}))

    html_locs = [text for row in table_rows(read("velko-report.html")) for cls, text in row if cls == "loc"]
    expect("HTML location cells", html_locs, [xml_text(l) for l in locations])

    for failure in failures:
        print("FAIL: " + failure)
    if not failures:
        print("read back ok: %d findings in Markdown, Checkstyle and HTML" % len(findings))
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
