// The program on its page in the packaged chromium, driven by puppeteer-core: the site
// served on loopback, the screen read through the program's probes (the cells as it drew
// them), keys sent as the browser's own events.
//
//   node page_test.mjs SITE_DIR SOURCE_DIR [name...]

import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import puppeteer from "puppeteer-core";

import { Serve } from "./site_server.mjs";

const [siteArg, sourceArg, ...only] = process.argv.slice(2);
if (!siteArg || !sourceArg) {
  console.error("usage: node page_test.mjs SITE_DIR SOURCE_DIR [test name...]");
  process.exit(2);
}
const site = resolve(siteArg);
const source = resolve(sourceArg);

export async function Launch() {
  const profile = mkdtempSync(join(tmpdir(), "vandorisema-chromium-"));
  const args = ["--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                "--disable-component-update", "--disable-sync", `--user-data-dir=${profile}`];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  const browser = await puppeteer.launch({ executablePath: "/usr/bin/chromium", headless: true, args,
                                           ignoreDefaultArgs: ["--user-data-dir"] });
  return { browser, profile };
}

const kWait = 10000;

// The screen as the program drew it.
export async function Row(page, row) {
  return page.evaluate((r) => Module.UTF8ToString(Module._vand_probe_row(r)), row);
}
async function ScreenText(page) {
  return page.evaluate(() => {
    const rows = [];
    for (let r = 1; r <= 25; ++r) rows.push(Module.UTF8ToString(Module._vand_probe_row(r)));
    return rows.join("\n");
  });
}
async function Cell(page, row, column) {
  const v = await page.evaluate((r, c) => Module._vand_probe_cell(r, c), row, column);
  return { ch: v & 255, fg: (v >> 8) & 255, bg: (v >> 16) & 255 };
}
async function Mode(page) {
  return page.evaluate(() => (Module.calledRun ? Module._vand_probe_mode() : 0));
}
async function Shows(page, text, timeout = kWait) {
  try {
    await page.waitForFunction((t) => {
      if (!Module.calledRun || Module._vand_probe_mode() !== 1) return false;
      for (let r = 1; r <= 25; ++r) if (Module.UTF8ToString(Module._vand_probe_row(r)).includes(t)) return true;
      return false;
    }, { timeout, polling: 10 }, text);
  } catch (e) {
    throw new Error(`waiting for "${text}"\n${await ScreenText(page).catch(() => "(no screen)")}`);
  }
}
async function Open(browser, address) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1280, height: 900 });
  const problems = [];
  page.on("pageerror", (e) => problems.push(String(e)));
  page.on("requestfailed", (r) => problems.push(`request failed: ${r.url()}`));
  page.problems = problems;
  await page.goto(address);
  return page;
}

function Check(condition, message) {
  if (!condition) throw new Error(message);
}

// The screens of one consultation and their marks, as the terminal's tests play it.
const kMarks = {
  title: "Когда прочтете, нажмите любую клавишу !",
  ages: "Выбеpите возpаст",
  mass: "Введите массу тела больного, в кг?",
  hours: "На сколько часов от суток пpоводится pасчет?",
  ions: "Для какого иона pасчет?",
  concentration: "Введите концентpацию иона в плазме",
  results: "РЕЗУЛЬТАТЫ  РАСЧЕТОВ",
  output: "Сохpанить pезультаты в файле",
  fileName: "Введите название файла?",
};

async function ToResults(page) {
  await Shows(page, kMarks.title);
  await page.keyboard.press("Space");
  await Shows(page, kMarks.ages);
  await page.keyboard.press("End");
  await page.keyboard.press("Enter");
  await Shows(page, kMarks.mass);
  await page.keyboard.type("70\n");
  await Shows(page, kMarks.hours);
  await page.keyboard.type("12\n");
  await Shows(page, kMarks.ions);
  await page.keyboard.press("ArrowDown");
  await page.keyboard.press("Enter");
  await Shows(page, kMarks.concentration);
  await page.keyboard.type("130\n");
  await Shows(page, kMarks.results);
}

async function CellsText(page, row, from, to) {
  return [...(await Row(page, row))].slice(from - 1, to).join("");
}

const tests = {
  async Title({ browser, address }) {
    const page = await Open(browser, address);
    await Shows(page, kMarks.title);
    Check((await Mode(page)) === 1, "the title is a text screen");
    // The release line names the machine, in the title's frame as on the others.
    Check((await CellsText(page, 8, 25, 60)) === "│ Версия 2.0 для браузера.         │",
          `the release line reads "${await CellsText(page, 8, 25, 60)}"`);
    Check(page.problems.length === 0, page.problems.join("\n"));
    await page.close();
  },

  async ConsultationToResults({ browser, address }) {
    const page = await Open(browser, address);
    await ToResults(page);
    for (const [row, from, to, text] of [[7, 23, 37, "15 лет и более."], [7, 46, 50, " 70.0"],
                                         [16, 50, 55, " 126.0"], [17, 50, 59, " 146.5 мл."]])
      Check((await CellsText(page, row, from, to)) === text,
            `row ${row} shows "${await CellsText(page, row, from, to)}" in place of "${text}"\n${await ScreenText(page)}`);
    await page.close();
  },
};

const server = await Serve(site);
const address = `http://127.0.0.1:${server.address().port}/`;
const { browser, profile } = await Launch();
let failed = 0;
for (const [name, test] of Object.entries(tests)) {
  if (only.length && !only.includes(name)) continue;
  const started = Date.now();
  try {
    await test({ browser, address, source });
    console.log(`ok ${name} (${Date.now() - started} ms)`);
  } catch (e) {
    failed++;
    console.log(`FAILED ${name}: ${e.message}`);
  }
}
await browser.close();
server.close();
rmSync(profile, { recursive: true, force: true });
process.exit(failed ? 1 : 0);
