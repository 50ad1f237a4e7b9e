// Split oracle for the component agreement check: reads file paths (one a
// line) on standard input and prints one JSON line per file, in input order:
//   {"path": ..., "ranges": [[start, end], ...]}   script contents, UTF-8 byte offsets
//   {"path": ..., "error": "..."}                  the compiler rejected the file
// Vue: the descriptor's script and scriptSetup; Svelte: the module and
// instance scripts; Astro: the front matter between its fences. The
// compilers come from the cache (VELKO_SFC_ORACLE names its folder).
import { createRequire } from 'module';
import fs from 'fs';
import path from 'path';
import readline from 'readline';

const folder = process.env.VELKO_SFC_ORACLE || path.join(process.env.HOME, '.cache/velko/sfc-oracle');
const require = createRequire(path.join(folder, 'node_modules', '.oracle'));
const vue = require('@vue/compiler-sfc');
const svelte = require('svelte/compiler');
const astro = require('@astrojs/compiler');

// UTF-16 offsets (Vue, Svelte) to UTF-8 byte offsets.
function bytes(text, ranges) {
  return ranges.map(([s, e]) => {
    const start = Buffer.byteLength(text.slice(0, s));
    return [start, start + Buffer.byteLength(text.slice(s, e))];
  });
}

function vueRanges(text, file) {
  const { descriptor, errors } = vue.parse(text, { filename: file, sourceMap: false, ignoreEmpty: false });
  if (errors.length) throw new Error(String(errors[0].message || errors[0]));
  const blocks = [descriptor.script, descriptor.scriptSetup].filter(Boolean);
  blocks.sort((a, b) => a.loc.start.offset - b.loc.start.offset);
  return bytes(text, blocks.map((b) => [b.loc.start.offset, b.loc.end.offset]));
}

function svelteRanges(text, file) {
  const ast = svelte.parse(text, { modern: true, filename: file });
  const scripts = [ast.module, ast.instance].filter(Boolean);
  scripts.sort((a, b) => a.start - b.start);
  return bytes(text, scripts.map((s) => [s.content.start, s.content.end]));
}

async function astroRanges(text) {
  const { ast, diagnostics } = await astro.parse(text, { position: true });
  const errors = (diagnostics || []).filter((d) => d.severity === 1);
  if (errors.length) throw new Error(errors[0].text);
  const front = ast.children.find((n) => n.type === 'frontmatter');
  if (!front) return [];
  const start = front.position.start.offset + 3;
  return [[start, start + Buffer.byteLength(front.value)]];
}

const lines = readline.createInterface({ input: process.stdin, crlfDelay: Infinity });
for await (const file of lines) {
  if (!file) continue;
  let out;
  try {
    const text = fs.readFileSync(file, 'utf8');
    const ranges = file.endsWith('.vue') ? vueRanges(text, file)
      : file.endsWith('.svelte') ? svelteRanges(text, file)
      : await astroRanges(text);
    out = { path: file, ranges };
  } catch (e) {
    out = { path: file, error: String(e && e.message ? e.message : e).split('\n')[0].slice(0, 200) };
  }
  process.stdout.write(JSON.stringify(out) + '\n');
}
