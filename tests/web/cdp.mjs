// A small client of Chromium's DevTools protocol, with no packages: Node's own fetch and
// WebSocket (node --experimental-websocket on Node 20).
import { spawn } from 'node:child_process';
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Starts headless Chromium with WebGL 2 on the CPU (SwiftShader) and opens one page's session.
export async function launch({ width = 1280, height = 720, port = 9333 } = {}) {
  const profile = mkdtempSync(join(tmpdir(), 'pb-chromium-'));
  const chrome = spawn('chromium', [
    '--headless=new', '--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
    '--ignore-gpu-blocklist', `--remote-debugging-port=${port}`, `--user-data-dir=${profile}`,
    `--window-size=${width},${height}`, 'about:blank',
  ], { stdio: 'ignore' });
  let ws;
  try {
    let version;
    for (let i = 0; i < 100 && !version; ++i) {
      try { version = await (await fetch(`http://127.0.0.1:${port}/json/version`)).json(); } catch { await sleep(100); }
    }
    if (!version) throw new Error('Chromium did not start');
    let page;
    for (let i = 0; i < 50 && !page; ++i) {
      let targets = [];
      try { targets = await (await fetch(`http://127.0.0.1:${port}/json/list`)).json(); } catch { /* starting */ }
      page = targets.find((t) => t.type === 'page' && t.url === 'about:blank');
      if (!page) await sleep(100);
    }
    if (!page) throw new Error('Chromium opened no page');
    await sleep(300);  // the page's session attaches a moment after it is listed
    ws = new WebSocket(page.webSocketDebuggerUrl);
    await new Promise((ok, fail) => { ws.onopen = ok; ws.onerror = fail; });
  } catch (e) {
    chrome.kill();  // a browser that never answered is not left behind
    throw e;
  }
  let next = 1;
  const waiting = new Map();
  const method_of = new Map();
  const listeners = [];
  ws.onmessage = (m) => {
    const msg = JSON.parse(m.data);
    if (msg.id && waiting.has(msg.id)) {
      const { ok, fail } = waiting.get(msg.id);
      waiting.delete(msg.id);
      msg.error ? fail(new Error(`${method_of.get(msg.id)}: ${msg.error.message}`)) : ok(msg.result);
    } else if (msg.method) {
      for (const l of listeners) l(msg.method, msg.params);
    }
  };
  const send = (method, params = {}) => new Promise((ok, fail) => {
    const id = next++;
    waiting.set(id, { ok, fail });
    method_of.set(id, method);
    ws.send(JSON.stringify({ id, method, params }));
  });
  return {
    send,
    on: (f) => listeners.push(f),
    close: () => { ws.close(); chrome.kill(); },
  };
}

export { sleep };
