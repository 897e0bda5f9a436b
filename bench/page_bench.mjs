// The page's figures beside the terminal's (`make bench`): what a first visit downloads
// (the program's wasm and js, gzipped), the time from the page's start to its first screen
// (median of 10 first visits on loopback), the time from a key to the picture drawn for it
// (median and 99th percentile over list moves), and the memory of the page's renderer
// beside that of a blank page.
//
//   node page_bench.mjs SITE_DIR

import { readFileSync, readdirSync } from "node:fs";
import { join, resolve } from "node:path";
import { gzipSync } from "node:zlib";

import { Launch } from "../tests/web/chromium.mjs";
import { Serve } from "../tests/web/site_server.mjs";

const site = resolve(process.argv[2] || "build-web/site");
const kb = (bytes) => (bytes / 1024).toFixed(1);
const gz = (name) => gzipSync(readFileSync(join(site, name)), { level: 9 }).length;
const quantile = (values, q) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
};

const wasm = gz("vandorisema.wasm"), js = gz("vandorisema.js");
console.log(`page: wasm + js gzipped ${kb(wasm + js)} KB (wasm ${kb(wasm)}, js ${kb(js)}; target 150 KB)`);

const server = await Serve(site);
const address = `http://127.0.0.1:${server.address().port}/`;
const { browser, profile, close } = await Launch();

// The renderers of the browser, by process id, each with its proportional share of memory
// (what it keeps for itself and its part of what it shares), in kB.
function Renderers() {
  const found = new Map();
  for (const pid of readdirSync("/proc").filter((p) => /^\d+$/.test(p))) {
    try {
      const cmd = readFileSync(`/proc/${pid}/cmdline`, "utf8");
      if (!cmd.includes("--type=renderer") || !cmd.includes(`--user-data-dir=${profile}`)) continue;
      const pss = /^Pss:\s+(\d+)/m.exec(readFileSync(`/proc/${pid}/smaps_rollup`, "utf8"));
      if (pss) found.set(pid, Number(pss[1]));
    } catch {}
  }
  return found;
}

// The memory of the renderer that a page opened in a new site instance starts.
async function RendererOfNewPage(url, settle) {
  const before = Renderers();
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.goto(url);
  await settle(page);
  let kb = 0;
  for (const [pid, pss] of Renderers()) if (!before.has(pid)) kb = Math.max(kb, pss);
  await context.close();
  return kb;
}

const loads = [];
for (let i = 0; i < 10; ++i) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.goto(address);
  await page.waitForFunction(() => Module.vandPage && Module.vandPage.firstShown !== null, { polling: 5 });
  loads.push(await page.evaluate(() => Module.vandPage.firstShown));
  await context.close();
}
console.log(`page: load to first screen median ${quantile(loads, 0.5).toFixed(1)} ms ` +
            `(min ${Math.min(...loads).toFixed(1)}, max ${Math.max(...loads).toFixed(1)}; target 100 ms)`);

const page = await browser.newPage();
await page.goto(address);
await page.waitForFunction(() => Module.calledRun && Module._vand_probe_mode() === 1, { polling: 5 });
await page.keyboard.press("Space");
await page.waitForFunction(() => Module.UTF8ToString(Module._vand_probe_row(5)).length > 0, { polling: 5 });
await new Promise((done) => setTimeout(done, 300));
await page.evaluate(() => (Module.vandPage.keyToPaint = []));
for (let i = 0; i < 400; ++i) {
  await page.keyboard.press(i % 26 < 13 ? "ArrowDown" : "ArrowUp");
  await page.waitForFunction(() => Module.vandPage.keyAt === null, { polling: "raf" });
}
const moves = await page.evaluate(() => Module.vandPage.keyToPaint);
console.log(`page: key to paint median ${quantile(moves, 0.5).toFixed(2)} ms, p99 ${quantile(moves, 0.99).toFixed(2)} ms ` +
            `over ${moves.length} list moves (target p99 1 ms)`);
await page.close();
const withProgram = await RendererOfNewPage(address, async (p) => {
  await p.waitForFunction(() => Module.calledRun && Module._vand_probe_mode() === 1, { polling: 5 });
  await p.keyboard.press("Space");
  await new Promise((done) => setTimeout(done, 1000));
});
const blankKb = await RendererOfNewPage("about:blank", () => new Promise((done) => setTimeout(done, 1000)));
console.log(`page: renderer memory ${(withProgram / 1024).toFixed(1)} MB (proportional share), ` +
            `${(blankKb / 1024).toFixed(1)} MB for a blank page (target 64 MB)`);
await close();
server.close();
