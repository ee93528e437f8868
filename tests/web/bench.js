// The web build's timings for scripts/web-bench.sh: navigation to the first hall frame, and frame
// intervals from requestAnimationFrame stamps over the idle hall and over play by keys.
"use strict";
const s = require("./support.js");

const seconds = Number(process.argv[2] || 60);

function summary(name, stamps) {
  const gaps = stamps.slice(1).map((t, i) => t - stamps[i]).sort((a, b) => a - b);
  const at = (q) => gaps[Math.min(gaps.length - 1, Math.floor(q * gaps.length))];
  const mean = gaps.reduce((a, b) => a + b, 0) / gaps.length;
  console.log(`${name}: ${gaps.length} frames, ${(1000 / mean).toFixed(1)} fps, median ${at(0.5).toFixed(1)} ms,` +
              ` p99 ${at(0.99).toFixed(1)} ms, worst ${gaps[gaps.length - 1].toFixed(1)} ms`);
}

// Frame stamps for `ms` while `during` plays.
async function stamps(page, ms, during) {
  await page.evaluate(() => {
    window.benchStamps = [];
    const tick = (t) => { window.benchStamps.push(t); window.benchTick = requestAnimationFrame(tick); };
    window.benchTick = requestAnimationFrame(tick);
  });
  const end = Date.now() + ms;
  while (Date.now() < end) await during();
  return page.evaluate(() => { cancelAnimationFrame(window.benchTick); return window.benchStamps; });
}

(async () => {
  const server = await s.serve();
  const browser = await s.launch();
  const context = await browser.newContext(s.phone);
  const page = await context.newPage();
  await page.goto(server.url + "?test=1&seed=1&now=1700000000&data=bench");
  await page.waitForFunction(() => window.dicejar !== undefined);
  const firstHall = await page.evaluate(() => window.dicejar.ready.then(() => performance.now()));
  console.log(`navigation to the first hall frame that takes input: ${firstHall.toFixed(0)} ms`);
  const idle = await stamps(page, seconds * 1000, () => page.waitForTimeout(250));
  summary("idle hall", idle);
  // Play: keys drop pieces where the cursor points and turn them, merges and all, as fast as a
  // player could press.
  const keys = ["ArrowLeft", "Enter", "Space", "ArrowRight", "ArrowDown", "Enter", "ArrowUp", "Enter", "Escape"];
  let k = 0;
  const play = await stamps(page, seconds * 1000, async () => {
    await page.keyboard.press(keys[k++ % keys.length]);
    await page.waitForTimeout(120);
  });
  summary("play by keys", play);
  await browser.close();
  server.stop();
})().catch((e) => { console.error(e); process.exit(1); });
