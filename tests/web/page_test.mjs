// The program on its page in the packaged chromium, driven by puppeteer-core: the site
// served on loopback, the screen read through the program's probes (the cells as it drew
// them), keys sent as the browser's own events.
//
//   node page_test.mjs SITE_DIR SOURCE_DIR [name...]

import { execFileSync, spawn } from "node:child_process";
import { copyFileSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { Launch } from "./chromium.mjs";
import { Serve } from "./site_server.mjs";

const [siteArg, sourceArg, nativeArg, ...only] = process.argv.slice(2);
if (!siteArg || !sourceArg || !nativeArg) {
  console.error("usage: node page_test.mjs SITE_DIR SOURCE_DIR NATIVE_PROGRAM [test name...]");
  process.exit(2);
}
const site = resolve(siteArg);
const source = resolve(sourceArg);
const native = resolve(nativeArg);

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
  // What the browser warns of: a refused resource, a broken manifest, the page's policy.
  page.on("console", (m) => {
    if (m.type() === "error" || m.type() === "warn") problems.push(`${m.type()}: ${m.text()}`);
  });
  page.on("requestfailed", (r) => problems.push(`request failed: ${r.url()}`));
  // Nothing is ever asked of another origin.
  page.on("request", (r) => {
    if (!/^(blob:|data:|about:)/.test(r.url()) && !r.url().startsWith(address)) problems.push(`request to ${r.url()}`);
  });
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

// From the title to the age list, as a doctor starts a consultation.
async function ToAgeList(page) {
  await Shows(page, kMarks.title);
  await page.keyboard.press("Space");
  await Shows(page, kMarks.ages);
}

async function ToResults(page) {
  await ToAgeList(page);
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

// From the results to the file name prompt, and the name typed.
async function SaveAs(page, name) {
  await page.keyboard.press("Space");
  await Shows(page, kMarks.output);
  await page.keyboard.press("ArrowDown");
  await page.keyboard.press("ArrowDown");
  await page.keyboard.press("Enter");
  await Shows(page, kMarks.fileName);
  await Type(page, name);
  await page.keyboard.press("Enter");
}

// Text as a keyboard types it, one keydown a character: the letters of any layout too
// (the browser's key is the character itself), through the protocol's own key events.
async function Type(page, text) {
  const session = await page.createCDPSession();
  for (const ch of text) {
    await session.send("Input.dispatchKeyEvent", { type: "keyDown", key: ch, text: ch, unmodifiedText: ch });
    await session.send("Input.dispatchKeyEvent", { type: "keyUp", key: ch });
  }
  await session.detach();
}

async function Downloads(page) {
  return page.evaluate(() => Module.vandPage.downloads.map((d) => ({ name: d.name, bytes: Array.from(d.bytes) })));
}

async function WorkingFile(page, name) {
  return page.evaluate((n) => {
    try {
      return Array.from(Module.FS.readFile("/home/web_user/" + n));
    } catch (e) {
      return null;
    }
  }, name);
}

function Fixture(name) {
  return readFileSync(join(source, "tests/core/fixtures", name));
}

// The explanation of a failed save: its English line on row 12, its Russian on row 13;
// a key brings the output list back over the same results.
async function ExplainedAndKept(page, english, russian) {
  await Shows(page, english);
  Check((await Row(page, 13)).includes(russian), `row 13 reads "${await Row(page, 13)}"`);
  await page.keyboard.press("Space");
  await Shows(page, kMarks.output);
  Check((await ScreenText(page)).includes("10% p-p хлоpида натpия."), "the sodium results are kept");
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
  // The sheet saved in the working folder and offered as a download, byte for byte the
  // Linux program's; after a reload the folder still holds it.
  async SaveDownloadsAndKeepsTheSheet({ browser, address }) {
    const into = mkdtempSync(join(tmpdir(), "vandorisema-downloads-"));
    const session = await browser.target().createCDPSession();
    await session.send("Browser.setDownloadBehavior", { behavior: "allow", downloadPath: into });
    const page = await Open(browser, address);
    await ToResults(page);
    await SaveAs(page, "result.txt");
    await Shows(page, kMarks.ions);
    const expected = Array.from(Fixture("sheet_sodium.txt"));
    // The browser's own download, in the folder it was told to put downloads in.
    const downloaded = join(into, "result.txt");
    for (const t = Date.now(); !existsSync(downloaded); await new Promise((done) => setTimeout(done, 50)))
      Check(Date.now() - t < kWait, "the browser downloaded nothing");
    await new Promise((done) => setTimeout(done, 200));
    Check(readFileSync(downloaded).equals(Fixture("sheet_sodium.txt")), "the browser's download is not the Linux sheet");
    await session.send("Browser.setDownloadBehavior", { behavior: "default" });
    await session.detach();
    rmSync(into, { recursive: true, force: true });
    const downloads = await Downloads(page);
    Check(downloads.length === 1 && downloads[0].name === "result.txt", `downloads: ${JSON.stringify(downloads.map((d) => d.name))}`);
    Check(JSON.stringify(downloads[0].bytes) === JSON.stringify(expected), "the download is the Linux sheet");
    await page.reload();
    await Shows(page, kMarks.title);
    Check(JSON.stringify(await WorkingFile(page, "result.txt")) === JSON.stringify(expected),
          "the working folder keeps the sheet after a reload");
    await page.close();
  },

  // Russian letters and the decimal comma as a keyboard types them: the file name in
  // UTF-8 in the folder and on the download, the concentration read with its comma.
  async RussianLettersAndTheDecimalComma({ browser, address }) {
    const page = await Open(browser, address);
    await ToAgeList(page);
    await page.keyboard.press("End");
    await page.keyboard.press("Enter");
    await Shows(page, kMarks.mass);
    await Type(page, "70,5");
    await page.keyboard.press("Enter");
    await Shows(page, kMarks.hours);
    await Type(page, "12");
    await page.keyboard.press("Enter");
    await Shows(page, kMarks.ions);
    await page.keyboard.press("ArrowDown");
    await page.keyboard.press("Enter");
    await Shows(page, kMarks.concentration);
    await Type(page, "130");
    await page.keyboard.press("Enter");
    await Shows(page, kMarks.results);
    Check((await CellsText(page, 7, 46, 50)) === " 70.5", `the mass reads "${await CellsText(page, 7, 46, 50)}"`);
    await SaveAs(page, "лист.txt");
    await Shows(page, kMarks.ions);
    Check((await WorkingFile(page, "лист.txt")) !== null, "the folder holds лист.txt");
    Check((await Downloads(page))[0].name === "лист.txt", "the download is named лист.txt");
    await page.close();
  },

  // A name the folder cannot take is explained, nothing is offered, the results stay.
  async AFailedSaveIsExplained({ browser, address }) {
    const page = await Open(browser, address);
    await ToResults(page);
    await SaveAs(page, "nodir/a.txt");
    await ExplainedAndKept(page, "Path not found (Путь не найден)", "Указанный путь не найден");
    Check((await Downloads(page)).length === 0, "nothing was offered");
    await page.close();
  },

  // The program's own files are no save target on the page either: the shipped norms and
  // help (where the data places find them) are refused as a wrong answer, nothing written.
  async TheProgramsOwnFilesAreNoSaveTarget({ browser, address }) {
    const page = await Open(browser, address);
    await ToResults(page);
    const norms = await page.evaluate(() => Array.from(Module.FS.readFile("/usr/share/vandorisema/baza.dat")));
    let first = true;
    for (const name of ["/usr/share/vandorisema/baza.dat", "/usr/share/vandorisema/valthelp.dat"]) {
      if (first) await SaveAs(page, name);
      else {
        await Type(page, name);
        await page.keyboard.press("Enter");
      }
      first = false;
      await Shows(page, "Неправильно!");
      await Shows(page, "Попробуем ввести заново!");
      await page.keyboard.press("Space");
      await Shows(page, kMarks.fileName);
    }
    Check((await Downloads(page)).length === 0, "nothing was offered");
    const after = await page.evaluate(() => Array.from(Module.FS.readFile("/usr/share/vandorisema/baza.dat")));
    Check(JSON.stringify(after) === JSON.stringify(norms), "the shipped norms are untouched");
    await page.close();
  },

  // The browser's storage refusing the sheet (its quota used up) is a full disk.
  async AStorageErrorIsAFailedSave({ browser }) {
    // An origin of its own, whose storage holds nothing yet: the browser counts its quota
    // from there.
    const server = await Serve(site);
    const address = `http://127.0.0.1:${server.address().port}/`;
    const page = await Open(browser, address);
    await ToResults(page);
    // The origin's quota made smaller than what it holds: IndexedDB refuses the next write.
    const session = await page.createCDPSession();
    await session.send("Storage.overrideQuotaForOrigin", { origin: new URL(address).origin, quotaSize: 1 });
    await SaveAs(page, "full.txt");
    await ExplainedAndKept(page, "Disk full (Диск заполнен)", "Нет достаточного места на диске");
    Check((await Downloads(page)).length === 0, "nothing was offered");
    await session.send("Storage.overrideQuotaForOrigin", { origin: new URL(address).origin });
    await session.detach();
    await page.close();
    server.close();
  },

  // The print: the sheet on a page of its own, then the output step goes on as after a
  // print.
  async PrintGivesTheSheetItsPage({ browser, address }) {
    const page = await Open(browser, address);
    await ToResults(page);
    await page.keyboard.press("Space");
    await Shows(page, kMarks.output);
    await page.keyboard.press("ArrowDown");
    await page.keyboard.press("Enter");
    await page.waitForFunction(() => Module.vandPage.lastPrint !== null, { timeout: kWait });
    const printed = await page.evaluate(() => Module.vandPage.lastPrint.text);
    const sheet = new TextDecoder("ibm866").decode(Fixture("sheet_sodium.txt")).replaceAll("\r", "");
    Check(printed === sheet, `the print page holds:\n${printed}`);
    await Shows(page, kMarks.ions);
    await page.close();
  },

  // Esc in a list ends the consultation: the closing drawing on the graphics screen, and
  // a key ends the program.
  async TheClosingDrawing({ browser, address }) {
    const page = await Open(browser, address);
    await ToAgeList(page);
    await page.keyboard.press("Escape");
    await page.waitForFunction(() => Module._vand_probe_mode() === 2, { timeout: kWait });
    // A key during the drawing cuts it short; the next one after it ends the program.
    for (const started = Date.now(); !(await page.evaluate(() => Module.vandPage.ended));) {
      Check(Date.now() - started < kWait, "the program does not end");
      await page.keyboard.press("Space");
      await new Promise((done) => setTimeout(done, 100));
    }
    Check(page.problems.length === 0, page.problems.join("\n"));
    await page.close();
  },

  // An institution's own norms from a file: a file cut short and one too large refused with
  // the program's explanation and left out of the folder; whole norms kept there, used from
  // the next start, and the shipped ones put back.
  async OwnNormsFromAFile({ browser, address }) {
    const dir = mkdtempSync(join(tmpdir(), "vandorisema-norms-"));
    const shipped = readFileSync(join(source, "data/baza.dat"), "latin1");
    const files = {
      "short.dat": "1.00,2.00\r\n",
      "large.dat": shipped + " ".repeat(1 << 20),
      "own.dat": shipped.replace(/\d+\.\d+/g, "2.00"),
    };
    for (const [name, text] of Object.entries(files)) writeFileSync(join(dir, name), text, "latin1");
    const page = await Open(browser, address);
    await Shows(page, kMarks.title);
    const picker = await page.$("#norms");
    const notice = () => page.$eval("#notice", (e) => e.textContent);
    const choose = async (name, said) => {
      await page.evaluate(() => (document.getElementById("notice").textContent = ""));
      await picker.uploadFile(join(dir, name));
      await page.waitForFunction(() => document.getElementById("notice").textContent !== "", { timeout: kWait });
      Check((await notice()).includes(said), `after ${name} the page says "${await notice()}"`);
    };
    await choose("short.dat", "Input past end of file / Попытка ввода после конца файла");
    await choose("large.dat", "Database needs repair / База данных нуждается в испpавлении");
    Check((await WorkingFile(page, "baza.dat")) === null, "refused norms stay out of the working folder");
    await choose("own.dat", "сохранены");
    await page.reload();
    await ToResults(page);
    Check((await Row(page, 10)).includes(":   2.00 ммоль/кг."), `the own norms are not used:\n${await ScreenText(page)}`);
    await page.evaluate(() => (document.getElementById("notice").textContent = ""));
    await page.click("#shipped-norms");
    await page.waitForFunction(() => document.getElementById("notice").textContent.includes("Поставленные нормы"),
                               { timeout: kWait });
    await page.reload();
    await ToResults(page);
    Check((await Row(page, 10)).includes(":   1.00 ммоль/кг."), `the shipped norms are not back:\n${await ScreenText(page)}`);
    await page.close();
    rmSync(dir, { recursive: true, force: true });
  },

  // A browser without IndexedDB: the program runs, a save is a download only, and the page
  // says so once.
  async WithoutStorageASaveIsADownload({ browser, address }) {
    const page = await browser.newPage();
    await page.evaluateOnNewDocument(() => {
      Object.defineProperty(window, "indexedDB", { value: undefined });
    });
    await page.goto(address);
    await ToResults(page);
    const said = await page.$eval("#notice", (e) => e.textContent);
    Check(said.includes("не хранит файлы"), `the page says "${said}"`);
    await SaveAs(page, "result.txt");
    await Shows(page, kMarks.ions);
    const downloads = await Downloads(page);
    Check(downloads.length === 1 && JSON.stringify(downloads[0].bytes) === JSON.stringify(Array.from(Fixture("sheet_sodium.txt"))),
          "the sheet is downloaded");
    Check((await page.$eval("#notice", (e) => e.textContent)) === said, "the page tells it once");
    await page.close();
  },

  // After the first visit the page opens without its server.
  async OfflineAfterTheFirstVisit({ browser }) {
    const server = await Serve(site);
    const address = `http://127.0.0.1:${server.address().port}/`;
    const page = await Open(browser, address);
    await Shows(page, kMarks.title);
    for (const started = Date.now(); ; await new Promise((done) => setTimeout(done, 50))) {
      const kept = await page.evaluate(async () =>
        !!navigator.serviceWorker.controller && !!(await caches.match("vandorisema.wasm")) &&
        !!(await caches.match("vandorisema.data")));
      if (kept) break;
      Check(Date.now() - started < kWait, "the site is not kept");
    }
    server.closeAllConnections();
    await new Promise((done) => server.close(done));
    await page.reload();
    await ToAgeList(page);
    await page.close();
  },

  // F1 and Alt+1 bring the help of the age list, and the browser keeps neither for itself
  // (its own help, its find bar, its reload, its menu); F3 and F5 stay the program's too.
  async FunctionKeysAreTheProgramsOwn({ browser, address }) {
    const page = await Open(browser, address);
    await ToAgeList(page);
    const taken = () => page.evaluate(() => window.vandorisemaKeysLeft);
    await page.evaluate(() => {
      window.vandorisemaKeysLeft = [];
      window.addEventListener("keydown", (e) => {
        if (!e.defaultPrevented) window.vandorisemaKeysLeft.push(e.key);
      });
    });
    for (const chord of [["F1"], ["Alt", "1"]]) {
      for (const k of chord) await page.keyboard.down(k);
      for (const k of [...chord].reverse()) await page.keyboard.up(k);
      await Shows(page, "ВЫБОР ВОЗРАСТНОЙ ГРУППЫ");
      await page.keyboard.press("Escape");
      await page.waitForFunction(() => {
        for (let r = 1; r <= 25; ++r) if (Module.UTF8ToString(Module._vand_probe_row(r)).includes("ВЫБОР ВОЗРАСТНОЙ ГРУППЫ")) return false;
        return true;
      }, { timeout: kWait });
    }
    for (const key of ["F3", "F5", "F10"]) {
      await page.keyboard.press(key);
      await new Promise((done) => setTimeout(done, 100));
    }
    const left = (await taken()).filter((k) => k !== "Alt");
    Check(left.length === 0, `the browser had ${JSON.stringify(left)}`);
    await page.close();
  },

  // The text region mirrors the screens for a screen reader, the row looked at marked, and
  // follows a move in a list.
  async TheTextRegionFollowsTheScreens({ browser, address }) {
    const page = await Open(browser, address);
    const lines = () => page.$$eval("#screen-text > div", (rows) => rows.map((r) => r.textContent));
    const marked = async () => (await lines()).filter((l) => l.startsWith("▶ "));
    await Shows(page, kMarks.title);
    Check((await lines()).some((l) => l.includes(kMarks.title)), "the title is not in the text region");
    await page.keyboard.press("Space");
    await Shows(page, kMarks.ages);
    await page.waitForFunction(() => [...document.querySelectorAll("#screen-text > div")].some((r) => r.textContent.includes("Выбеpите")));
    const first = await marked();
    Check(first.length === 1, `marked rows: ${JSON.stringify(first)}`);
    const cursorRow = (await page.evaluate(() => Math.abs(Module._vand_probe_cursor()))) >> 8;
    Check(first[0] === "▶ " + (await Row(page, cursorRow)).trim(), `"${first[0]}" is not row ${cursorRow}`);
    await page.keyboard.press("ArrowDown");
    await page.waitForFunction((was) => [...document.querySelectorAll("#screen-text > div")].some(
        (r) => r.textContent.startsWith("▶ ") && r.textContent !== was), { timeout: kWait }, first[0]);
    Check((await marked()).length === 1, "one row is marked after the move");
    await page.close();
  },

  // A phone's screen: the row of keys under the screen answers the lists, and a prompt
  // brings up the device's own keyboard, whose characters reach it.
  async TheTouchKeys({ browser, address }) {
    const page = await browser.newPage();
    await page.setViewport({ width: 360, height: 740, hasTouch: true, isMobile: true });
    await page.goto(address);
    await Shows(page, kMarks.title);
    const width = await page.$eval("#screen", (c) => c.getBoundingClientRect().width);
    Check(width <= 360, `the screen is ${width} px wide`);
    await page.tap('button[data-key="Enter"]');
    await Shows(page, kMarks.ages);
    await page.tap('button[data-key="End"]');
    await page.tap('button[data-key="Enter"]');
    await Shows(page, kMarks.mass);
    await page.waitForFunction(() => document.activeElement === document.getElementById("typing"), { timeout: kWait });
    await page.keyboard.sendCharacter("7");
    await page.keyboard.sendCharacter("0");
    await page.tap('button[data-key="Enter"]');
    await Shows(page, kMarks.hours);
    await page.close();
  },

  // The page's pixels are the SDL window's: the age list in the native program's window
  // (on a display of its own) against a screenshot of the page's canvas.
  async ThePixelsAreTheWindows({ browser, address }) {
    const work = mkdtempSync(join(tmpdir(), "vandorisema-window-"));
    mkdirSync(join(work, "empty"));
    copyFileSync(join(source, "data/baza.dat"), join(work, "baza.dat"));
    const display = `:${100 + (process.pid % 400)}`;
    const started = [];
    const wait = (ms) => new Promise((done) => setTimeout(done, ms));
    try {
      started.push(spawn("Xvfb", [display, "-screen", "0", "1024x768x24", "-nolisten", "tcp"], { stdio: "ignore" }));
      const env = { PATH: process.env.PATH, DISPLAY: display, SDL_AUDIODRIVER: "dummy", HOME: work, LANG: "C",
                    XDG_DATA_HOME: join(work, "empty"), XDG_DATA_DIRS: join(work, "empty") };
      for (const t = Date.now(); ; await wait(50)) {
        try {
          execFileSync("xdotool", ["getdisplaygeometry"], { env, stdio: "ignore" });
          break;
        } catch {
          Check(Date.now() - t < kWait, "the display does not start");
        }
      }
      const program = spawn(native, ["--window"], { cwd: work, env, stdio: "ignore" });
      started.push(program);
      const x = (tool, args, options = {}) => execFileSync(tool, args, { env, ...options });
      let window = "";
      for (const t = Date.now(); !window; await wait(100)) {
        Check(Date.now() - t < kWait, "the window does not open");
        try {
          window = x("xdotool", ["search", "--pid", String(program.pid)]).toString().trim().split("\n").pop();
        } catch {}
      }
      const page = await Open(browser, address);
      await ToAgeList(page);
      const canvas = await page.$("#screen");
      const box = await canvas.boundingBox();
      const scale = Math.round(box.width / 640);
      const png = await canvas.screenshot({ type: "png" });
      const pixels = execFileSync("convert", ["png:-", "-depth", "8", "rgb:-"], { input: png, maxBuffer: 1 << 26 });
      const differing = (shot) => {
        let differ = 0;
        for (let y = 0; y < 400; ++y)
          for (let xx = 0; xx < 640; ++xx)
            for (let c = 0; c < 3; ++c)
              if (pixels[((y * scale) * 640 * scale + xx * scale) * 3 + c] !== shot[(y * 640 + xx) * 3 + c]) ++differ;
        return differ;
      };
      // The window is looked at until it shows the age list too (a key it takes while it
      // draws the title is kept for after).
      let differ = -1;
      let keyed = false;
      for (const t = Date.now(); differ !== 0 && Date.now() - t < kWait; await wait(200)) {
        if (!keyed) {
          await wait(300);
          x("xdotool", ["key", "--window", window, "space"]);
          keyed = true;
        }
        const shot = x("import", ["-window", window, "-depth", "8", "rgb:-"], { maxBuffer: 1 << 24 });
        Check(shot.length === 640 * 400 * 3, `the window's picture has ${shot.length} bytes`);
        differ = differing(shot);
      }
      Check(differ === 0, `${differ} colour values differ from the window's (the page at scale ${scale})`);
      await page.close();
    } finally {
      for (const p of started.reverse()) p.kill();
      rmSync(work, { recursive: true, force: true });
    }
  },

  // An on-screen keyboard types into the hidden field; its characters reach the prompt.
  async AnOnScreenKeyboardTypes({ browser, address }) {
    const page = await Open(browser, address);
    await ToAgeList(page);
    await page.keyboard.press("Enter");
    await Shows(page, kMarks.mass);
    await page.focus("#typing");
    await page.keyboard.sendCharacter("4");
    await page.keyboard.sendCharacter("2");
    await page.waitForFunction(() => {
      for (let r = 1; r <= 25; ++r) if (Module.UTF8ToString(Module._vand_probe_row(r)).includes("? 42")) return true;
      return false;
    }, { timeout: kWait }).catch(async () => {
      throw new Error(`the typed digits are not shown\n${await ScreenText(page)}`);
    });
    const left = await page.$eval("#typing", (e) => e.value);
    Check(left === "", `the hidden field keeps "${left}"`);
    await page.close();
  },
};

const server = await Serve(site);
const address = `http://127.0.0.1:${server.address().port}/`;
const { browser, close } = await Launch();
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
await close();
server.close();
process.exit(failed ? 1 : 0);
