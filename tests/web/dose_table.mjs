// The command line's answers of the program built for the page, run under node, against
// the native program's: the same bytes on the standard output and the error stream, and the
// same exit status, for a table of consultations in text and JSON, in English and Russian,
// with wrong values and with norms that cannot be read or found.
//
//   node dose_table.mjs NATIVE_PROGRAM NODE_PROGRAM.js DATA_DIR

import { execFile } from "node:child_process";
import { mkdtempSync, writeFileSync, copyFileSync, mkdirSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";

const [native, nodeProgram, data] = process.argv.slice(2).map((p) => p && resolve(p));
if (!native || !nodeProgram || !data) {
  console.error("usage: node dose_table.mjs NATIVE_PROGRAM NODE_PROGRAM.js DATA_DIR");
  process.exit(2);
}

const work = mkdtempSync(join(tmpdir(), "vandorisema-dose-"));
const shipped = join(work, "shipped");
const broken = join(work, "broken");
const empty = join(work, "empty");
for (const dir of [shipped, broken, empty]) mkdirSync(dir);
copyFileSync(join(data, "baza.dat"), join(shipped, "baza.dat"));
// A norms file with a row cut short.
writeFileSync(join(broken, "baza.dat"), "1,2,3\r\n");

const consultations = [];
const ages = ["1", "4", "8", "13", "14"];
const masses = ["2,5", "12.5", "70", "150"];
const hours = ["1", "6", "24"];
const ions = [["Na", "110"], ["Na", "250"], ["K", "3,0"], ["K", "6"], ["Ca", "3.5"], ["Ca", "1.2"],
              ["Mg", "0,85"], ["4", "0.4"], ["1"], ["2", "0"]];
for (const age of ages)
  for (const mass of masses)
    for (const hour of hours)
      for (const ion of ions) consultations.push([age, mass, hour, ...ion]);
const wrong = [["0", "70", "24", "Na", "110"], ["15", "70", "24", "K"], ["13", "-1", "24", "K"], ["13", "70", "25", "K"],
               ["13", "70", "24", "Xx"], ["13", "70", "24", "K", "abc"], ["13", "70"], ["13", "1e400", "24", "K"],
               ["13", "70", "24", "K", "3", "4"]];

const runs = [];
for (const c of consultations) {
  runs.push({ dir: shipped, lang: "C", args: ["--dose", ...c] });
  runs.push({ dir: shipped, lang: "C", args: ["--dose", ...c, "--json"] });
}
for (const c of consultations.filter((_, i) => i % 7 === 0))
  runs.push({ dir: shipped, lang: "ru_RU.UTF-8", args: ["--dose", ...c] });
for (const c of wrong)
  for (const lang of ["C", "ru_RU.UTF-8"]) runs.push({ dir: shipped, lang, args: ["--dose", ...c] });
for (const lang of ["C", "ru_RU.UTF-8"]) {
  runs.push({ dir: broken, lang, args: ["--dose", "13", "70", "24", "Na", "110"] });
  runs.push({ dir: empty, lang, args: ["--dose", "13", "70", "24", "Na", "110", "--json"] });
  // The help and the usage line name each machine's own options and data places; the
  // version is the same everywhere.
  runs.push({ dir: shipped, lang, args: ["--version"] });
}

function run(command, args, dir, lang) {
  const env = { PATH: process.env.PATH, LANG: lang, LANGUAGE: "", LC_ALL: "", LC_MESSAGES: "",
                HOME: join(work, "home"), XDG_DATA_HOME: join(empty, "home"), XDG_DATA_DIRS: empty };
  return new Promise((resolve) => {
    execFile(command, args, { cwd: dir, env, encoding: "buffer", maxBuffer: 1 << 24 }, (error, stdout, stderr) => {
      resolve({ status: error ? error.code : 0, stdout, stderr });
    });
  });
}

let failures = 0;
let next = 0;
async function worker() {
  while (next < runs.length) {
    const r = runs[next++];
    const [a, b] = await Promise.all([run(native, r.args, r.dir, r.lang),
                                      run(process.execPath, [nodeProgram, ...r.args], r.dir, r.lang)]);
    const what = [a.status !== b.status && `status ${a.status} against ${b.status}`,
                  !a.stdout.equals(b.stdout) && "output", !a.stderr.equals(b.stderr) && "error stream"]
                     .filter(Boolean);
    if (what.length) {
      failures++;
      if (failures <= 3)
        console.error(`differs (${what.join(", ")}): LANG=${r.lang} ${r.args.join(" ")}\n` +
                      `native: ${a.stdout}${a.stderr}\nnode:   ${b.stdout}${String(b.stderr).slice(0, 400)}`);
    }
  }
}
await Promise.all(Array.from({ length: 8 }, worker));
// The table must have run the consultations at all: a program that answers nothing to
// both would pass the comparison.
const sample = await run(process.execPath, [nodeProgram, "--dose", "13", "70", "24", "Na", "110"], shipped, "C");
if (sample.status !== 0 || !sample.stdout.toString().includes("ВАНДОРИСЕМА")) {
  console.error("the node program gave no sheet");
  failures++;
}
console.log(`${runs.length} runs, ${failures} differ`);
process.exit(failures ? 1 : 0);
