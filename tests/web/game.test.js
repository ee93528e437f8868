// The web build in Debian's chromium, played as phone and desktop players play it: touch drags on a
// phone-shaped page, the mouse and the keys on a desktop-shaped one; the saved game across a reload
// and a hidden page; the page again from the service worker with the network gone; HTTP through
// the browser's fetch; the canvas against the native game's screenshot of the same script.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const {spawnSync} = require("node:child_process");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const s = require("./support.js");

// Every page runs the first-run lesson, so its pieces are known: a 1 for station 22, a pair (2 on
// the left, 1) for 11 and 12, the same pair turned upright for 23 and 13, whose 1 on 23 merges the 1s
// on 12, 22 and 23 into a 2 (3 points).
const kClock = "seed=1&now=1700000000";

let server, browser;
test.before(async () => {
  server = await s.serve();
  browser = await s.launch();
});
test.after(async () => {
  await browser.close();
  server.stop();
});

// A design point (y up) as CSS pixels of the page, from the dump's view of the design.
function cssOf(state, page, x, y) {
  const {width, height} = page.viewportSize();
  const v = state.view;
  return {x: ((x - v.x) / v.width) * width, y: (1 - (y - v.y) / v.height) * height};
}

const station = (state, tag) => state.stations.find((st) => st.tag === tag);
const nextFrame = (page) => page.evaluate(() => new Promise((r) => requestAnimationFrame(() => r())));

// Waits, frame by frame, until the dump satisfies `done`.
async function until(page, done) {
  for (;;) {
    const state = await s.dump(page);
    if (done(state)) return state;
    await nextFrame(page);
  }
}

// The tray piece dropped with its first die on station `tag` by a finger (or the mouse) that
// follows the lifted piece, as a player's does; then waits until the next piece has settled.
async function dragPieceTo(page, tag, finger) {
  let state = await until(page, (d) => d.tray && d.tray.settled && !d.inputLocked);
  const before = JSON.stringify(state.board);
  const target = station(state, tag);
  let at = cssOf(state, page, state.tray.x, state.tray.y);
  await finger.down(at);
  for (let step = 8; step >= 1; --step) {
    await nextFrame(page);
    state = await s.dump(page);
    if (!state.tray) break;
    const die = cssOf(state, page, state.tray.x, state.tray.y);
    const aim = cssOf(state, page, target.x, target.y);
    at = {x: at.x + (aim.x - die.x) / step, y: at.y + (aim.y - die.y) / step};
    await finger.move(at);
  }
  await nextFrame(page);
  await finger.up(at);
  return until(page, (d) => JSON.stringify(d.board) !== before && d.tray && d.tray.settled && !d.inputLocked);
}

// One finger on the touch screen, through the DevTools protocol (Playwright's own touch only taps).
async function touchFinger(page) {
  const cdp = await page.context().newCDPSession(page);
  const send = (type, at) =>
    cdp.send("Input.dispatchTouchEvent", {type, touchPoints: at ? [{x: at.x, y: at.y, id: 1}] : []});
  return {down: (at) => send("touchStart", at), move: (at) => send("touchMove", at), up: () => send("touchEnd")};
}

function mouseFinger(page) {
  return {
    down: async (at) => { await page.mouse.move(at.x, at.y); await page.mouse.down(); },
    move: (at) => page.mouse.move(at.x, at.y),
    up: () => page.mouse.up(),
  };
}

const values = (state) => Object.fromEntries(state.board.map((d) => [d.tag, d.value]));

test("the page loads with its bar, the hall takes input and analytics show in the console", async () => {
  const context = await browser.newContext(s.desktop);
  const page = await s.openGame(context, server.url, kClock + "&data=load");
  const state = await s.dump(page);
  assert.ok(state.tray, "a piece waits in the tray");
  assert.strictEqual(state.inputLocked, false);
  assert.strictEqual(await page.locator("#loading").isVisible(), false);
  assert.deepStrictEqual(page.errors, []);
  // Every analytics line in the store's log shows in the console as well, in the same order.
  const kept = (await page.evaluate(() => FS.readFile("/dicejar/load/analytics.jsonl", {encoding: "utf8"})))
    .trim().split("\n");
  assert.ok(kept.some((line) => JSON.parse(line).event === "start_loading"), kept.join("\n"));
  const shown = () => page.logs.filter((t) => t.startsWith("analytics: ")).map((t) => t.slice(11));
  while (shown().length < kept.length) await page.waitForEvent("console");
  assert.deepStrictEqual(shown().slice(0, kept.length), kept);
  await context.close();
});

test("on a phone, touch drags place the pieces and make a merge; a reload brings the game back", async () => {
  const context = await browser.newContext(s.phone);
  const page = await s.openGame(context, server.url, kClock + "&data=phone");
  const finger = await touchFinger(page);
  await dragPieceTo(page, 22, finger);
  await dragPieceTo(page, 11, finger);
  // A tap on the piece turns it.
  let state = await s.dump(page);
  const piece = cssOf(state, page, state.tray.x, state.tray.y);
  await finger.down(piece);
  await nextFrame(page);
  await finger.up(piece);
  await until(page, (d) => d.tray && d.tray.orientation === "Top" && d.tray.settled);
  state = await dragPieceTo(page, 23, finger);
  state = await until(page, (d) => d.score === 3);
  assert.deepStrictEqual(values(state), {11: 2, 13: 2, 23: 2});

  // The lesson's board is not kept; the first real game is. After a reload it starts with the week's
  // sign-in, closed here by its key.
  await page.reload();
  await page.evaluate(() => window.dicejar.ready);
  await until(page, (d) => d.popups.includes("signLayer"));
  await page.keyboard.press("Escape");
  await until(page, (d) => d.popups.length === 0);
  state = await dragPieceTo(page, 0, finger);
  await page.reload();
  await page.evaluate(() => window.dicejar.ready);
  const back = await s.dump(page);
  assert.deepStrictEqual(values(back), values(state));
  // Only the piece just placed (a die or a pair) is on the board.
  assert.ok(0 in values(back) && Object.keys(values(back)).length <= 2, JSON.stringify(back.board));
  assert.deepStrictEqual(page.errors, []);
  await context.close();
});

test("on a desktop, the mouse and the keys play", async () => {
  const context = await browser.newContext(s.desktop);
  const page = await s.openGame(context, server.url, kClock + "&data=desktop");
  await dragPieceTo(page, 22, mouseFinger(page));
  // The key cursor starts on the centre (22): Left, Down is 11.
  for (const key of ["ArrowLeft", "ArrowDown", "Enter"]) await page.keyboard.press(key);
  let state = await until(page, (d) => d.board.length === 3 && d.tray && d.tray.settled && !d.inputLocked);
  assert.deepStrictEqual(values(state), {22: 1, 11: 2, 12: 1});
  await page.keyboard.press("Space");
  // The turn's own animation holds the keys: a second of game time lets it end.
  await s.script(page, "wait 1");
  // From 11: Up, Right, Right is 23.
  for (const key of ["ArrowUp", "ArrowRight", "ArrowRight", "Enter"]) await page.keyboard.press(key);
  state = await until(page, (d) => d.score === 3);
  assert.deepStrictEqual(values(state), {11: 2, 13: 2, 23: 2});
  assert.deepStrictEqual(page.errors, []);
  await context.close();
});

// The lesson by the script hook, a reload, the sign-in closed and one piece placed: a real game.
async function openRealGame(context, data) {
  let page = await s.openGame(context, server.url, kClock + "&data=" + data);
  const lesson = await s.script(page, "wait 1\nplace 22\nwait 1.5\nplace 11\nwait 2\nrotate\nwait 1\nplace 23\nwait 3");
  assert.strictEqual(lesson.status, 0, lesson.output);
  await page.reload();
  await page.evaluate(() => window.dicejar.ready);
  const placed = await s.script(page, "wait 1\nkey Escape\nwait 1\nplace 0\nwait 2\ndump -");
  assert.strictEqual(placed.status, 0, placed.output);
  return {page, state: JSON.parse(placed.output)};
}

test("a hidden page saves the game, and IndexedDB holds what was written", async () => {
  const context = await browser.newContext(s.desktop);
  const {page, state} = await openRealGame(context, "hidden");
  assert.ok(state.board.some((d) => d.tag === 0), JSON.stringify(state));
  const synced = await page.evaluate(() => Module.dicejarStore.done);
  await page.evaluate(() => {
    Object.defineProperty(document, "hidden", {value: true, configurable: true});
    Object.defineProperty(document, "visibilityState", {value: "hidden", configurable: true});
    document.dispatchEvent(new Event("visibilitychange"));
  });
  await page.waitForFunction((n) => Module.dicejarStore.done > n && !Module.dicejarStore.running, synced);
  const [kept, written] = await page.evaluate(() => new Promise((resolve, reject) => {
    const path = "/dicejar/hidden/settings.json";
    const open = indexedDB.open("/dicejar");
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const get = open.result.transaction("FILE_DATA").objectStore("FILE_DATA").get(path);
      get.onsuccess = () => resolve([new TextDecoder().decode(get.result.contents), FS.readFile(path, {encoding: "utf8"})]);
      get.onerror = () => reject(get.error);
    };
  }));
  assert.strictEqual(kept, written);
  const dice = JSON.parse(JSON.parse(kept).DiceInfo).DiceArray;
  assert.ok(dice.some((d) => d.pos === "00"), JSON.stringify(dice));
  await context.close();
});

test("once loaded, the page plays offline from its service worker", async () => {
  const context = await browser.newContext(s.desktop);
  const page = await s.openGame(context, server.url, kClock + "&data=offline");
  await page.evaluate(async () => {
    await navigator.serviceWorker.ready;
    if (!navigator.serviceWorker.controller)
      await new Promise((r) => navigator.serviceWorker.addEventListener("controllerchange", r, {once: true}));
  });
  await context.setOffline(true);
  await page.reload();
  await page.evaluate(() => window.dicejar.ready);
  const state = await s.dump(page);
  assert.ok(state.tray);
  assert.deepStrictEqual(page.errors, []);
  await context.close();
});


// HTTP through the browser's fetch: with a house-ad feed in host.json the host asks it (a GET with
// the game's query), takes the archive's link relative to the feed and downloads the archive into
// the store. The page checks and unpacks no archive, and says so.
test("the house-ad feed and its archive come through the browser's fetch", async () => {
  const feed = fs.mkdtempSync(path.join(s.buildDir, "feed-"));
  try {
    fs.cpSync(path.join(s.nativeDir, "Resources/houseads"), feed, {recursive: true});
    const context = await browser.newContext(s.desktop);
    const page = await s.openGame(context, server.url, kClock + "&data=http");
    await page.evaluate((url) => new Promise((resolve, reject) => {
      FS.writeFile("/dicejar/http/host.json", JSON.stringify({houseAdFeed: url}));
      FS.syncfs(false, (e) => (e ? reject(e) : resolve()));
    }), server.url + path.basename(feed) + "/feed.json");
    await page.reload();
    await page.evaluate(() => window.dicejar.ready);
    await page.waitForFunction(() => FS.analyzePath("/dicejar/http/0.zip").exists && FS.stat("/dicejar/http/0.zip").size > 0);
    const downloaded = Buffer.from(await page.evaluate(() => Array.from(FS.readFile("/dicejar/http/0.zip"))));
    assert.ok(downloaded.equals(fs.readFileSync(path.join(feed, "sample.zip"))));
    const unpacked = "house ads: archives are not checked or unpacked in the web build; no house ad shows";
    while (!page.logs.some((t) => t.includes(unpacked))) await page.waitForEvent("console");
    assert.deepStrictEqual(page.errors, []);
    await context.close();
  } finally {
    fs.rmSync(feed, {recursive: true, force: true});
  }
});

// The canvas and the native headless game's screenshot, each after the same two scripts (the
// lesson, then a reload and two pieces of the first real game): with its frames held, the page plays
// only the scripts' frames, so chance, looping animations and the pieces dealt come out the same. As
// the stored screens' pictures, a channel apart by up to 24 counts as the same (drawing with another
// GL), and at most 0.2 % of the pixels may differ more.
test("after the same script the canvas shows the native game's picture", async () => {
  const lesson = "wait 1\nplace 22\nwait 1.5\nplace 11\nwait 2\nrotate\nwait 1\nplace 23\nwait 3";
  const game = "wait 5\nkey Escape\nwait 1\nplace 0\nwait 1.5\nplace 44\nwait 1.3";
  const css = {width: 360, height: 780}, ratio = 2;
  const temp = fs.mkdtempSync(path.join(os.tmpdir(), "dicejar-canvas-"));
  try {
    const native = path.join(temp, "native.png"), canvas = path.join(temp, "canvas.png");
    for (const text of [lesson, game + "\nscreenshot " + native]) {
      const run = spawnSync(path.join(s.nativeDir, "dicejar"),
                            ["--headless", "--size", css.width * ratio + "x" + css.height * ratio, "--data-dir",
                             path.join(temp, "data"), "--seed", "7", "--now", "1700000000", "--script", "-"],
                            {input: text, encoding: "utf8"});
      assert.strictEqual(run.status, 0, run.stderr);
    }

    const context = await browser.newContext({viewport: css, deviceScaleFactor: ratio});
    const page = await s.openGame(context, server.url, "held=1&seed=7&now=1700000000&data=canvas");
    const played = await s.script(page, lesson);
    assert.strictEqual(played.status, 0, played.output);
    // What the lesson wrote is in IndexedDB before the reload.
    await page.waitForFunction(() => !Module.dicejarStore || !Module.dicejarStore.running);
    await page.reload();
    await page.evaluate(() => window.dicejar.ready);
    const shown = await s.script(page, game);
    assert.strictEqual(shown.status, 0, shown.output);
    fs.writeFileSync(canvas, await page.locator("#canvas").screenshot());
    assert.deepStrictEqual(page.errors, []);
    await context.close();

    const diff = spawnSync(path.join(s.nativeDir, "pngdiff"),
                           [native, canvas, "--tolerance", "24", "--diff", path.join(temp, "diff.png")], {encoding: "utf8"});
    assert.notStrictEqual(diff.status, 2, diff.stderr);
    if (diff.status !== 0) {
      const m = /^(\d+) pixels differ/.exec(diff.stdout);
      assert.ok(m, diff.stdout);
      const kept = path.join(s.buildDir, "canvas-test");
      fs.mkdirSync(kept, {recursive: true});
      for (const f of ["native.png", "canvas.png", "diff.png"]) fs.copyFileSync(path.join(temp, f), path.join(kept, f));
      assert.ok(Number(m[1]) <= 0.002 * css.width * css.height * ratio * ratio,
                diff.stdout + "the pictures and their differences are in " + kept);
    }
  } finally {
    fs.rmSync(temp, {recursive: true, force: true});
  }
});
