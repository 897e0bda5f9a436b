// The site served as any static web server serves it, on loopback: files by name with
// their content types, nothing else (no special headers). Run on its own, it serves a
// folder and prints its address:
//
//   node site_server.mjs SITE_DIR [PORT]

import { createServer } from "node:http";
import { readFileSync, statSync } from "node:fs";
import { extname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";

// The site as any static server gives it: files by name, with their content types.
const kTypes = { ".html": "text/html; charset=utf-8", ".js": "text/javascript", ".css": "text/css",
                 ".wasm": "application/wasm", ".data": "application/octet-stream",
                 ".json": "application/manifest+json", ".webmanifest": "application/manifest+json",
                 ".png": "image/png", ".svg": "image/svg+xml" };
export function Serve(dir, port = 0) {
  const server = createServer((request, response) => {
    const path = decodeURIComponent(new URL(request.url, "http://x").pathname);
    const file = join(dir, path.endsWith("/") ? path + "index.html" : path);
    try {
      if (!file.startsWith(dir) || !statSync(file).isFile()) throw new Error("not found");
      response.writeHead(200, { "Content-Type": kTypes[extname(file)] || "application/octet-stream" });
      response.end(readFileSync(file));
    } catch {
      response.writeHead(404);
      response.end();
    }
  });
  return new Promise((done) => server.listen(port, "127.0.0.1", () => done(server)));
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const [dir, port] = process.argv.slice(2);
  if (!dir) {
    console.error("usage: node site_server.mjs SITE_DIR [PORT]");
    process.exit(2);
  }
  const server = await Serve(resolve(dir), Number(port || 8080));
  console.log(`Vandorisema: http://127.0.0.1:${server.address().port}/ (Ctrl+C ends)`);
}
