#!/usr/bin/env bash
# Checks the report files with the tools that consume such files, on demand
# (CI may skip it):
#   - SARIF logs against the SARIF 2.1.0 JSON schema (ajv, with the schema
#     that the SARIF multitool package ships) and the multitool's own rules;
#   - the Checkstyle report and the badge for well-formed XML;
#   - the HTML pages in headless Chromium: a light and a dark screenshot of
#     each for a person to look at, and a failure on any console error;
#   - file names holding "|", backticks, tabs, line breaks and other control
#     characters, read back from the Markdown (rendered by cmark-gfm), the
#     Checkstyle and the HTML reports (read_back.py).
#
#   scripts/reports/check_reports.sh [VELKO_BINARY]
#
# It checks the golden files of the reporter tests (lib/reporter/testdata)
# and the reports of a real run on the fixture of tests/fixtures/
# report-file-formats. Tools go to $VELKO_CACHE/report-tools (default
# ~/.cache/velko), screenshots to its out/ folder. Exit status 77: npm, the
# registry or Chromium cannot be had (a caller may count that as skipped).
set -euo pipefail

repo=$(cd "$(dirname "$0")/../.." && pwd)
velko=${1:-$repo/build/velko}
cache=${VELKO_CACHE:-$HOME/.cache/velko}
tools=$cache/report-tools
out=$tools/out
npm_flags=(--silent --fetch-timeout=20000 --fetch-retries=1 --no-audit --no-fund --ignore-scripts --no-save)
# Pinned, so a new release cannot change what passes.
packages=(@microsoft/sarif-multitool@5.7.0 ajv-cli@5.0.0 ajv-formats@3.0.1 chrome-remote-interface@0.34.0)

skip() { echo "SKIP: $*"; exit 77; }
[ -x "$velko" ] || { echo "check_reports: no velko binary at $velko (build first)" >&2; exit 2; }
command -v node >/dev/null && command -v npm >/dev/null || skip "node and npm are needed"

mkdir -p "$tools"
stamp="$tools/.installed"
if [ "$(cat "$stamp" 2>/dev/null)" != "${packages[*]}" ]; then
  echo "installing ${packages[*]}"
  npm install "${npm_flags[@]}" --prefix "$tools" "${packages[@]}" || skip "cannot install the npm tools"
  echo "${packages[*]}" > "$stamp"
fi
modules=$tools/node_modules
multitool=$modules/@microsoft/sarif-multitool-linux/Sarif.Multitool
schema=$modules/@microsoft/sarif-multitool-linux/sarif-2.1.0.json
[ -f "$schema" ] || skip "the SARIF multitool for Linux did not install"

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
apt_install() {
  "${sudo_cmd[@]}" apt-get update -qq &&
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "$@"
}
if ! command -v chromium >/dev/null; then
  echo "installing chromium"
  apt_install chromium || skip "cannot install chromium"
fi
if ! command -v cmark-gfm >/dev/null; then
  echo "installing cmark-gfm"
  apt_install cmark-gfm || skip "cannot install cmark-gfm"
fi
# The golden page holds CJK paths; without a font for them the screenshot
# shows empty boxes where the page is right. Best effort.
if command -v fc-list >/dev/null && [ -z "$(fc-list :lang=ja)" ]; then
  echo "installing a CJK font for the screenshots"
  apt_install fonts-wqy-microhei || echo "no CJK font: CJK text shows as boxes in the screenshots"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
rm -rf "$out" && mkdir -p "$out"

# A real run on the fixture project.
cp -r "$repo/tests/fixtures/report-file-formats/project" "$work/project"
(cd "$work/project" && "$velko" --no-colors -r sarif,xml,badge,html -o "$work/run" >/dev/null)

failed=0
fail() { echo "FAIL: $*"; failed=1; }

# File names that a report could split, cut short or blank out.
mkdir -p "$work/odd/src"
echo '{"name": "odd", "main": "src/index.js"}' > "$work/odd/package.json"
echo 'console.log(1);' > "$work/odd/src/index.js"
for name in 'a|b.js' 'a\|b.js' 'tick`s.js' 'two``ticks`.js' '`lead.js' ' wrapped .js' $'tab\there.js' \
    $'line\nbreak.js' $'cr\rx.js' $'bell\a.js' $'c1\xc2\x9b.js'; do
  echo 'export const x = 1;' > "$work/odd/src/$name"
done
(cd "$work/odd" && "$velko" --no-colors -r json,markdown,xml,html -o "$work/odd-run" >/dev/null)
python3 "$repo/scripts/reports/read_back.py" "$work/odd-run" || fail "file names do not read back (see above)"

sarif_files=("$repo/lib/reporter/testdata/formats/velko-report.sarif"
             "$repo/lib/reporter/testdata/empty/velko-report.sarif" "$work/run/velko-report.sarif")
for i in "${!sarif_files[@]}"; do
  sarif=${sarif_files[$i]}
  # ajv picks its parser by extension.
  cp "$sarif" "$work/log$i.json"
  if node "$modules/.bin/ajv" validate --spec=draft2020 -c ajv-formats --strict=false --all-errors --errors=text \
      -s "$schema" -d "$work/log$i.json" >"$work/ajv.txt" 2>&1; then
    echo "schema ok: $sarif"
  else
    fail "schema: $sarif"; cat "$work/ajv.txt"
  fi
  # The multitool writes its findings as SARIF; any of level "error" fails.
  if ! "$multitool" validate "$sarif" -o "$work/multitool$i.sarif" --quiet >/dev/null 2>&1 &&
     [ ! -f "$work/multitool$i.sarif" ]; then
    fail "multitool could not run on $sarif"
    continue
  fi
  node -e '
    const log = JSON.parse(require("fs").readFileSync(process.argv[1], "utf8"));
    let errors = 0;
    for (const r of log.runs[0].results ?? []) {
      const level = r.level ?? "warning";
      console.log(`  ${level} ${r.ruleId}: ${r.message.text ?? r.message.id}`);
      if (level === "error") errors++;
    }
    process.exit(errors ? 1 : 0);' "$work/multitool$i.sarif" && echo "multitool ok: $sarif" || fail "multitool: $sarif"
done

for xml in "$repo"/lib/reporter/testdata/{formats,empty}/velko-{report.xml,badge.svg} "$work"/run/velko-{report.xml,badge.svg}; do
  python3 -c 'import sys, xml.dom.minidom; xml.dom.minidom.parse(sys.argv[1])' "$xml" &&
    echo "well-formed: $xml" || fail "not well-formed XML: $xml"
done

NODE_PATH=$modules node "$repo/scripts/reports/screenshot.js" "$(command -v chromium)" "$out" \
  "$repo/lib/reporter/testdata/formats/velko-report.html" "$repo/lib/reporter/testdata/empty/velko-report.html" \
  "$work/run/velko-report.html" || fail "the HTML pages (see above)"

[ "$failed" -eq 0 ] && echo "all report checks passed; screenshots in $out"
exit "$failed"
