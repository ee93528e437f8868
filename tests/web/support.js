// What the browser tests share: the web build served on a free local port, and Debian's chromium
// driven by playwright-core with software WebGL 2.
"use strict";
const {spawn} = require("node:child_process");
const path = require("node:path");
const {chromium} = require("playwright-core");

const root = path.resolve(__dirname, "../..");
const buildDir = process.env.DJ_WEB_DIR || path.join(root, "build-web");
// The desktop build beside it: the native game and pngdiff, for pictures to compare with.
const nativeDir = process.env.DJ_NATIVE_DIR || path.join(root, "build");

// Starts the static server on port 0 and resolves to its address once it has said it.
function serve() {
  return new Promise((resolve, reject) => {
    const server = spawn("python3", [path.join(root, "scripts/web_serve.py"), buildDir, "0"], {stdio: ["ignore", "pipe", "inherit"]});
    // The server goes with the tests, also when they are stopped from outside.
    process.on("exit", () => server.kill());
    for (const [signal, code] of [["SIGINT", 130], ["SIGTERM", 143]]) process.on(signal, () => process.exit(code));
    let said = "";
    server.stdout.on("data", (chunk) => {
      said += chunk;
      const m = /http:\/\/127\.0\.0\.1:(\d+)\//.exec(said);
      if (m) resolve({url: m[0], stop: () => server.kill()});
    });
    server.on("exit", (code) => reject(new Error("the server ended (" + code + ")")));
  });
}

function launch() {
  return chromium.launch({
    executablePath: process.env.DJ_CHROMIUM || "/usr/bin/chromium",
    args: ["--no-sandbox", "--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--ignore-gpu-blocklist",
           "--autoplay-policy=no-user-gesture-required"],
  });
}

const phone = {viewport: {width: 390, height: 844}, deviceScaleFactor: 3, isMobile: true, hasTouch: true};
const desktop = {viewport: {width: 800, height: 900}, deviceScaleFactor: 1};

// Opens the game with the test hook and waits until the hall takes input (with held frames, until
// the game has started). `query` adds to the
// address (seed, now, data); a page's console errors are collected for the test to check.
async function openGame(context, url, query) {
  const page = await context.newPage();
  page.errors = [];
  page.on("pageerror", (e) => page.errors.push(String(e)));
  page.logs = [];  // what the page wrote to its console
  page.on("console", (m) => page.logs.push(m.text()));
  await page.goto(url + "?test=1&" + query);
  await page.waitForFunction(() => window.dicejar !== undefined);
  await page.evaluate(() => window.dicejar.ready);
  return page;
}

const dump = (page) => page.evaluate(() => window.dicejar.dump());
const script = (page, text) => page.evaluate((t) => window.dicejar.script(t), text);

module.exports = {root, buildDir, nativeDir, serve, launch, phone, desktop, openGame, dump, script};
