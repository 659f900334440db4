// The page in headless Chromium, played by touch: at a phone's viewport held sideways (844x390,
// touch emulation) and at 1280x720. Waits for the menu, taps through level, mode and weapon
// selection (a sponsored break on the way pays coins) into a match, holds Fire, checks the
// picture (left beside the page's folder as page-WxH.png), then reloads and checks that the coins
// and a changed setting were kept.
//   node --experimental-websocket tests/web/page_test.mjs build-web/page
import { spawn } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { inflateSync } from 'node:zlib';
import { launch, sleep } from './cdp.mjs';

const folder = process.argv[2] || 'build-web/page';
const port = 8000 + Math.floor(Math.random() * 1000);
const server = spawn('python3', ['-m', 'http.server', String(port), '--bind', '127.0.0.1', '--directory', folder],
  { stdio: 'ignore' });
const url = `http://127.0.0.1:${port}/index.html?verbose`;
let failures = 0;
const check = (ok, what) => {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) ++failures;
};

// The colours of a PNG screenshot (8-bit RGB or RGBA, not interlaced): how many distinct ones.
function distinct_colours(png) {
  if (!png) return 0;
  let at = 8, width = 0, channels = 4;
  const idat = [];
  while (at < png.length) {
    const len = png.readUInt32BE(at), type = png.toString('ascii', at + 4, at + 8);
    const data = png.subarray(at + 8, at + 8 + len);
    if (type === 'IHDR') { width = data.readUInt32BE(0); channels = data[9] === 6 ? 4 : 3; }
    if (type === 'IDAT') idat.push(data);
    at += 12 + len;
  }
  const raw = inflateSync(Buffer.concat(idat));
  const stride = width * channels, rows = raw.length / (stride + 1);
  const prev = Buffer.alloc(stride), line = Buffer.alloc(stride), seen = new Set();
  for (let y = 0; y < rows; ++y) {
    const filter = raw[y * (stride + 1)];
    for (let x = 0; x < stride; ++x) {
      const v = raw[y * (stride + 1) + 1 + x], a = x >= channels ? line[x - channels] : 0, b = prev[x];
      const c = x >= channels ? prev[x - channels] : 0;
      const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
      const pred = [0, a, b, (a + b) >> 1, pa <= pb && pa <= pc ? a : pb <= pc ? b : c][filter];
      line[x] = (v + pred) & 255;
    }
    for (let x = 0; x < stride; x += channels * 7) seen.add((line[x] << 16) | (line[x + 1] << 8) | line[x + 2]);
    line.copy(prev);
  }
  return seen.size;
}

async function visit(b, { width, height, mobile }) {
  const lines = [];
  b.on((m, p) => {
    if (m === 'Runtime.consoleAPICalled') lines.push(p.args.map((a) => a.value ?? '').join(' '));
    if (m === 'Runtime.exceptionThrown') lines.push('exception: ' + (p.exceptionDetails.exception?.description ?? ''));
  });
  await b.send('Emulation.setDeviceMetricsOverride', { width, height, deviceScaleFactor: 1, mobile });
  await b.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
  const seen = (text) => lines.some((l) => l.includes(text));
  const wait_for = async (text, seconds) => {
    for (let i = 0; i < seconds * 10 && !seen(text); ++i) await sleep(100);
    return seen(text);
  };
  // The interface's reference layout (1280x720, scaled by the shorter side) in page pixels.
  const s = Math.min(width / 1280, height / 720);
  const centre = (x, y) => [width / 2 + x * s, height / 2 - y * s];
  const bottom_right = (x, y) => [width - x * s, height - y * s];
  const touch = async (type, points) => b.send('Input.dispatchTouchEvent',
    { type, touchPoints: points.map(([x, y], id) => ({ x, y, id })) });
  const tap = async ([x, y]) => {
    await touch('touchStart', [[x, y]]);
    await sleep(80);
    await touch('touchEnd', []);
    await sleep(250);
  };
  // (While a page loads there is nothing to capture yet: an empty picture.)
  const shot = async () => {
    try {
      return Buffer.from((await b.send('Page.captureScreenshot', { format: 'png' })).data, 'base64');
    } catch {
      return null;
    }
  };
  return { lines, seen, wait_for, centre, bottom_right, touch, tap, shot, s };
}

const sizes = [{ width: 844, height: 390, mobile: true }, { width: 1280, height: 720, mobile: false }];
try {
  for (const [index, size] of sizes.entries()) {
    const name = `${size.width}x${size.height}`;
    const b = await launch({ width: size.width, height: size.height, port: port + 1000 + index });
    try {
      await b.send('Runtime.enable');
      await b.send('Page.enable');
      const v = await visit(b, size);
      const start = Date.now();
      await b.send('Page.navigate', { url });
      let first_frame = -1;
      for (let i = 0; i < 200 && first_frame < 0; ++i) {
        if (distinct_colours(await v.shot()) > 8) first_frame = Date.now() - start;
        else await sleep(50);
      }
      check(first_frame >= 0, `${name}: first frame after ${first_frame} ms`);
      check(await v.wait_for('Scene: MainMenu', 10), `${name}: the main menu`);
      await sleep(1500);
      await v.tap(v.centre(150, -120));                  // I AGREE
      await v.tap(v.centre(400, -200));                  // SETTINGS
      await v.tap(v.centre(-220, 222));                  // master volume down
      await v.tap(v.centre(0, -303));                    // DONE
      await v.tap(v.centre(-220, -40));                  // PLAY
      check(await v.wait_for('Scene: LevelSelection', 10), `${name}: level selection by tap`);
      await sleep(1000);
      await v.tap(v.bottom_right(300, 114));             // NEXT
      check(await v.wait_for('Scene: ModSelection', 10), `${name}: mode selection`);
      await sleep(1000);
      await v.tap(v.centre(-250, 10));                   // free-for-all
      await v.tap(v.bottom_right(170, 82));              // NEXT
      check(await v.wait_for('Scene: PlayerSelection', 10), `${name}: weapon selection`);
      await sleep(1000);
      await v.tap([size.width / 2 - 60 * v.s, size.height - 72 * v.s]);  // a sponsored break
      await sleep(6500);
      await v.tap(v.bottom_right(170, 72));              // PLAY
      check(await v.wait_for('Scene: gameScene', 15), `${name}: into a match`);
      await sleep(6000);                                 // the countdown
      // Fire sits at the lower right, sized as the input layer sizes it with no known density.
      const mm = Math.min(size.width, size.height) / 65;
      const fire = Math.min(Math.max(9 * mm, 0.08 * Math.min(size.width, size.height)), 0.16 * Math.min(size.width, size.height));
      const fx = size.width - 5 * mm - fire, fy = size.height - (Math.max(5 * mm, 0.15 * size.height) + fire);
      await v.touch('touchStart', [[fx, fy]]);
      await sleep(1500);
      const picture = await v.shot();
      const colours = distinct_colours(picture);
      await v.touch('touchEnd', []);
      if (picture) writeFileSync(join(folder, '..', `page-${name}.png`), picture);  // to look at
      check(colours > 100, `${name}: the match is drawn while Fire is held (${colours} colours)`);
      check(!v.seen('exception:'), `${name}: no exception on the page`);

      // After a reload the stored files are still there.
      await b.send('Page.reload');
      await v.wait_for('Scene: MainMenu', 20);
      await sleep(1000);
      const stored = JSON.parse((await b.send('Runtime.evaluate', {
        expression: `JSON.stringify({save: FS.readFile('/data/paintball-arena/SaveFile.json', {encoding: 'utf8'}),
                      settings: FS.readFile('/data/paintball-arena/settings.json', {encoding: 'utf8'})})`,
        returnByValue: true,
      })).result.value || '{}');
      const coins = stored.save ? JSON.parse(stored.save).UserCoins : -1;
      const volume = stored.settings ? JSON.parse(stored.settings).master_volume : -1;
      check(coins >= 40, `${name}: the coins of the sponsored break are kept (${coins})`);
      check(Math.abs(volume - 0.9) < 1e-6, `${name}: the changed volume is kept (${volume})`);
    } finally {
      b.close();
    }
  }
} finally {
  server.kill();
}
process.exit(failures ? 1 : 0);
