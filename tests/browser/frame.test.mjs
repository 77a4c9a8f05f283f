// The browser frame as a technician uses it, in headless Chromium from Debian driven by
// playwright-core: the menus, an edit that the device's rules react to, an offline edit kept in
// the data set file, a method run and transfers against the simulated device, the language switch.
// Screenshots and the measured times go to $QRV410_ARTIFACTS (default build/browser-artifacts).
//
//   QRV410=build/release/bin/qrv410 node --test frame.test.mjs
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { spawn, execFileSync } from "node:child_process";
import { mkdtempSync, mkdirSync, readFileSync, writeFileSync, rmSync, existsSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { chromium } from "playwright-core";

const here = path.dirname(new URL(import.meta.url).pathname);
const top = path.resolve(here, "..", "..");
const program = process.env.QRV410 || path.join(top, "build", "release", "bin", "qrv410");
const artifacts = process.env.QRV410_ARTIFACTS || path.join(top, "build", "browser-artifacts");
mkdirSync(artifacts, { recursive: true });

// The browser: $CHROMIUM, else chromium on PATH. Without background networking and component
// updates, which a closed network refuses; Playwright itself passes --no-sandbox.
function browserPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  return execFileSync("sh", ["-c", "command -v chromium || command -v chromium-browser"], { encoding: "utf8" }).trim();
}
const browserArguments = ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking", "--disable-component-update", "--disable-sync"];

const work = mkdtempSync(path.join(tmpdir(), "qrv410-frame-"));
const dataSet = path.join(work, "data_set.json");
const deviceFile = path.join(work, "device.json");
let frame, url, browser;
const measured = {};

// Starts qrv410 frame and answers the address it printed.
function startFrame() {
  return new Promise((resolve, reject) => {
    frame = spawn(program, ["frame", "--port", "0", "--dataset", dataSet, "--device", deviceFile, "--turnaround", "20"], { stdio: ["ignore", "pipe", "pipe"] });
    let printed = "";
    frame.stdout.on("data", (chunk) => {
      printed += chunk;
      const found = printed.match(/http:\/\/\S+/);
      if (found) resolve(found[0]);
    });
    frame.stderr.on("data", (chunk) => process.stderr.write(chunk));
    frame.on("exit", (code) => reject(new Error(`qrv410 frame ended with ${code}: ${printed}`)));
  });
}

before(async () => {
  url = await startFrame();
  browser = await chromium.launch({ executablePath: browserPath(), args: browserArguments });
});

after(async () => {
  if (browser) await browser.close();
  if (frame) frame.kill("SIGTERM");
  writeFileSync(path.join(artifacts, "measurements.json"), JSON.stringify(measured, null, 2) + "\n");
  rmSync(work, { recursive: true, force: true });
});

async function openPage() {
  const page = await browser.newPage({ viewport: { width: 1280, height: 900 } });
  const started = Date.now();
  await page.goto(url);
  await page.waitForFunction(() => document.querySelector("#entries .entry") !== null);
  return { page, loadMs: Date.now() - started };
}

async function openMenu(page, name, online) {
  await page.click(`nav button[data-menu="${name}"][data-online="${online}"]`);
  await page.waitForFunction((menu) => document.querySelector(`nav button[data-menu="${menu}"][aria-current="true"]`) !== null, name);
}

const unitTexts = (page) => page.$$eval('select[data-name="measured_unit"] option', (options) => options.map((o) => o.textContent));
const limitsOf = (page, name) => page.textContent(`[data-limits="${name}"]`);

test("the calibration menu reacts to a new sensor type with its units and range limits", async () => {
  const { page, loadMs } = await openPage();
  measured.page_load_to_first_menu_ms = loadMs;
  await openMenu(page, "calibration_menu", 0);
  const unitsBefore = await unitTexts(page);
  const limitsBefore = await limitsOf(page, "matrix_20ma_value");
  assert.ok(unitsBefore.includes("degC"), unitsBefore.join(", "));
  await page.screenshot({ path: path.join(artifacts, "main-view.png") });

  const edited = Date.now();
  await page.selectOption('select[data-name="sensor_type"]', "2");
  await page.waitForFunction((before) => document.querySelector('[data-limits="matrix_20ma_value"]')?.textContent !== before, limitsBefore);
  measured.edit_to_refreshed_limits_ms = Date.now() - edited;
  const unitsAfter = await unitTexts(page);
  assert.notDeepEqual(unitsAfter, unitsBefore);
  assert.ok(unitsAfter.some((text) => /ohm/i.test(text)), unitsAfter.join(", "));
  assert.notEqual(await limitsOf(page, "matrix_20ma_value"), limitsBefore);
  assert.equal(JSON.parse(readFileSync(dataSet, "utf8")).sensor_type, 2);
  await page.close();
});

test("an offline edit of the tag is in the data set file and after a reload", async () => {
  const { page } = await openPage();
  await openMenu(page, "device_info_menu", 0);
  await page.fill('input[data-name="tag"]', "TT-101");
  await page.press('input[data-name="tag"]', "Tab");
  await page.waitForFunction(() => /tag set/.test(document.getElementById("status").textContent));
  assert.equal(JSON.parse(readFileSync(dataSet, "utf8")).tag, "TT-101");
  await page.reload();
  await page.waitForFunction(() => document.querySelector("#entries .entry") !== null);
  await openMenu(page, "device_info_menu", 0);
  assert.equal(await page.inputValue('input[data-name="tag"]'), "TT-101");
  await page.close();
});

test("a method that changes the device runs once its user said so, and its commands are listed", async () => {
  const { page } = await openPage();
  await openMenu(page, "service_menu", 1);
  // Declined: nothing is sent.
  page.once("dialog", (dialog) => dialog.dismiss());
  await page.click('button[data-method="Method_ResetIndicators"]');
  assert.equal((await page.$$("#log li")).length, 0);
  let asked = "";
  page.once("dialog", (dialog) => {
    asked = dialog.message();
    dialog.accept();
  });
  await page.click('button[data-method="Method_ResetIndicators"]');
  await page.waitForFunction(() => /done/.test(document.getElementById("progress-label").textContent));
  assert.ok((await page.$$("#log li")).length > 0);
  assert.match(await page.textContent("#log"), /command 145/);
  assert.match(asked, /on the device\? It resets/);
  await page.close();
});

test("an upload and a download run to the end of their progress bar", async () => {
  const { page } = await openPage();
  for (const kind of ["upload", "download"]) {
    await page.click(`#${kind}`);
    await page.waitForFunction(() => document.getElementById("progress").value > 0);
    if (kind === "download") await page.screenshot({ path: path.join(artifacts, "transfer.png") });
    await page.waitForFunction((k) => new RegExp(`${k} completed`).test(document.getElementById("progress-label").textContent), kind, { timeout: 60000 });
    const bar = await page.$eval("#progress", (p) => ({ value: p.value, max: p.max }));
    assert.equal(bar.value, bar.max, kind);
    assert.ok(bar.max > 2, kind);
  }
  assert.ok(existsSync(dataSet));
  await page.close();
});

test("the live view reads the measurement and shows the device's status", async () => {
  const { page } = await openPage();
  await page.fill("#live-seconds", "0.5");
  await page.check("#live-on");
  await page.waitForFunction(() => document.querySelector('[data-live="measured_temp"]') !== null, null, { timeout: 20000 });
  assert.match(await page.textContent('[data-live="measured_temp"]'), /degC|K|degF|Ohm|mV/);
  assert.match(await page.textContent("#device-status"), /Device status: /);
  assert.match(await page.textContent("#device-status"), /Configuration changed: /);
  await page.uncheck("#live-on");
  await page.close();
});

test("the language switch gives the device's texts in German", async () => {
  const { page } = await openPage();
  await openMenu(page, "calibration_menu", 0);
  const english = await page.textContent("#menu-title");
  await page.selectOption("#language", "de");
  await page.waitForFunction((before) => document.getElementById("menu-title").textContent !== before, english);
  assert.notEqual(await page.textContent("#menu-title"), english);
  await page.close();
});

test("the server with five tabs open", async () => {
  const pages = [];
  for (let i = 0; i < 5; ++i) pages.push((await openPage()).page);
  const status = readFileSync(`/proc/${frame.pid}/status`, "utf8");
  measured.server_memory_five_tabs_kib = Number(status.match(/VmRSS:\s+(\d+)/)[1]);
  assert.ok(measured.server_memory_five_tabs_kib > 0);
  for (const page of pages) await page.close();
});
