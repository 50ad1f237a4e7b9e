'use strict';
// Syntax oracle for the parser differential: reads file paths (one a line) on
// standard input and prints `<path>\t<ok|fatal>\t<line:col message or empty>`
// per file, in input order, from the TypeScript compiler's syntactic
// diagnostics. The compiler comes from the cache (VELKO_TYPESCRIPT names it).
//
// The compiler picks the language variant from the extension the same way our
// tool does: .ts/.mts/.cts (and their .d. forms) are TypeScript without JSX,
// .tsx TypeScript with JSX, .js/.mjs/.cjs/.jsx JavaScript with JSX. A program
// (rather than a bare parse) is needed for JavaScript files: it is the program
// that reports TypeScript-only syntax there, which our tool stops on.
const fs = require('fs');
const ts = require(process.env.VELKO_TYPESCRIPT || 'typescript');

const kBatch = 200;  // files per program: bounds memory, amortises setup
const options = {
  allowJs: true,
  noResolve: true,
  noLib: true,
  noEmit: true,
  types: [],
  jsx: ts.JsxEmit.Preserve,
  target: ts.ScriptTarget.ESNext,
  module: ts.ModuleKind.ESNext,
};

function one_line(text) {
  return text.replace(/[\t\r\n]+/g, ' ').trim();
}

function verdict(program, path) {
  const file = program.getSourceFile(path);
  if (!file) return 'error\tcannot read the file';
  const diags = program.getSyntacticDiagnostics(file);
  if (diags.length === 0) return 'ok\t';
  const first = diags.reduce((a, b) => ((b.start ?? 0) < (a.start ?? 0) ? b : a));
  const pos = file.getLineAndCharacterOfPosition(first.start ?? 0);
  const message = ts.flattenDiagnosticMessageText(first.messageText, ' ');
  return `fatal\t${pos.line + 1}:${pos.character + 1} ${one_line(message)}`;
}

// A compiler exception fails the files it concerns, not the run.
function judge(batch) {
  try {
    const program = ts.createProgram({ rootNames: batch, options, host });
    return batch.map((path) => `${path}\t${verdict(program, path)}\n`);
  } catch (e) {
    if (batch.length > 1) return batch.flatMap((path) => judge([path]));
    return [`${batch[0]}\terror\t${one_line(String(e))}\n`];
  }
}

const paths = fs.readFileSync(0, 'utf8').split('\n').filter((p) => p !== '');
const host = ts.createCompilerHost(options);
for (let i = 0; i < paths.length; i += kBatch) {
  process.stdout.write(judge(paths.slice(i, i + kBatch)).join(''));
}
