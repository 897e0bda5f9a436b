// Debian's chromium, headless, driven by puppeteer-core: a fresh profile of its own, no
// network of its own (no updates, no sync, no first-run pages), no sandbox only when run as
// root, where chromium refuses one.

import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import puppeteer from "puppeteer-core";

export async function Launch() {
  const profile = mkdtempSync(join(tmpdir(), "vandorisema-chromium-"));
  const args = ["--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                "--disable-component-update", "--disable-sync", `--user-data-dir=${profile}`];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  const browser = await puppeteer.launch({ executablePath: "/usr/bin/chromium", headless: true, args,
                                           ignoreDefaultArgs: ["--user-data-dir"] });
  return {
    browser,
    profile,
    close: async () => {
      await browser.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}
