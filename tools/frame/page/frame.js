// The browser frame's page: the menu tree in the side panel, the selected menu's entries as a
// form with the editor that fits each type, edits sent to the host with the device's checks.
"use strict";

const state = { lang: "en", menu: null, online: 0, settings: null, busy: false, trend: [] };

async function api(path, body) {
  const options = body === undefined ? {} : { method: "POST", headers: { "Content-Type": "application/json" }, body: JSON.stringify(body) };
  const response = await fetch(path, options);
  const answer = await response.json();
  if (!response.ok) throw new Error(answer.refused || answer.error || response.statusText);
  return answer;
}

function say(text, error) {
  const status = document.getElementById("status");
  status.textContent = text;
  status.classList.toggle("error", !!error);
}

function element(tag, attributes, ...children) {
  const node = document.createElement(tag);
  for (const [key, value] of Object.entries(attributes || {})) {
    if (value === undefined || value === null || value === false) continue;
    if (key === "text") node.textContent = value;
    else node.setAttribute(key, value === true ? "" : value);
  }
  for (const child of children) if (child) node.append(child);
  return node;
}

// ---- the side panel

function treeList(node, online) {
  const list = element("ul");
  for (const entry of node.entries || []) {
    if (entry.kind !== "menu") continue;
    const button = element("button", { type: "button", "data-menu": entry.name, "data-online": online, text: entry.label || entry.name });
    button.addEventListener("click", () => openMenu(entry.name, online));
    list.append(element("li", {}, button, entry.entries ? treeList(entry, online) : null));
  }
  return list;
}

async function loadTree(container, root, online) {
  const tree = await api(`/api/menu?name=${encodeURIComponent(root)}&online=${online}&lang=${state.lang}`);
  const top = element("button", { type: "button", "data-menu": tree.name, "data-online": online, text: tree.label || tree.name });
  top.addEventListener("click", () => openMenu(tree.name, online));
  const list = treeList(tree, online);
  document.getElementById(container).replaceChildren(top, list);
}

async function loadTrees() {
  await loadTree("offline-tree", "root_menu_OFFLINE", 0);
  await loadTree("online-tree", "root_menu", 1);
}

// ---- the form

function enumerationSelect(id, type, stored) {
  const select = element("select", { id });
  for (const entry of type.enums) {
    const option = element("option", { value: String(entry.value), text: entry.description });
    if (stored !== null && Number(entry.value) === Number(stored)) option.selected = true;
    select.append(option);
  }
  return select;
}

function bitChecks(id, type, stored) {
  const group = element("fieldset", { id });
  for (const entry of type.bits || type.enums || []) {
    const box = element("input", { type: "checkbox", value: String(entry.value) });
    box.checked = stored !== null && (Number(stored) & Number(entry.value)) !== 0;
    group.append(element("label", {}, box, document.createTextNode(" " + entry.description)));
  }
  return group;
}

function storedNumber(stored) {
  if (!stored) return null;
  const value = Object.values(stored)[0];
  return typeof value === "number" ? value : null;
}

function limitOf(limit) {
  return limit ? Object.values(limit)[0] : undefined;
}

// The editor that fits the variable's type, and how to read the value typed into it.
function editorFor(entry, id) {
  const type = entry.editor.type || {};
  const stored = storedNumber(entry.editor.stored);
  if (Array.isArray(type.enums) && type.code === 4) return { control: enumerationSelect(id, type, stored), read: (c) => c.value };
  if (Array.isArray(type.enums) || Array.isArray(type.bits)) {
    if (type.code === 5) return { control: bitChecks(id, type, stored), read: (c) => String([...c.querySelectorAll("input:checked")].reduce((sum, b) => sum | Number(b.value), 0)) };
  }
  const input = element("input", { id, value: entry.value });
  if (type.size && (type.code === 8 || type.code === 9 || type.code === 7)) input.maxLength = type.size;
  if (type.code === 11) input.placeholder = "dd.mm.yyyy";
  return { control: input, read: (c) => c.value };
}

function entryRow(entry, index) {
  if (entry.kind === "menu") {
    const button = element("button", { type: "button", text: entry.label || entry.name });
    button.addEventListener("click", () => openMenu(entry.name, state.online));
    return element("div", { class: "entry submenu" }, element("span", { text: "Menu" }), button);
  }
  if (entry.kind === "method") {
    const button = element("button", { type: "button", "data-method": entry.name, text: "Run " + (entry.label || entry.name) });
    button.addEventListener("click", () => {
      // A method that changes the device runs only once its user said so.
      if (entry.changes_device && !window.confirm(`Run ${entry.label || entry.name} on the device? It ${entry.changes_device}.`)) return;
      runMethod(entry.name, entry.label || entry.name);
    });
    return element("div", { class: "entry method" }, element("span", { text: "Method" }), button);
  }
  if (entry.kind !== "variable" || !entry.editor) return element("div", { class: "entry" }, element("span", { text: entry.label || entry.name }), element("span", { text: entry.note || entry.kind }));
  const id = `entry-${index}`;
  const { control, read } = editorFor(entry, id);
  const reasons = [entry.editor.read_only_reason, entry.editor.invalid_reason, entry.editor.value_problem].filter(Boolean).join("; ");
  if (entry.read_only || !entry.valid) control.disabled = true;
  if (reasons) control.title = reasons;
  control.setAttribute("data-name", entry.name);
  control.addEventListener("change", () => (state.online ? write(entry.name, read(control)) : edit(entry.name, read(control))));
  const row = element("div", { class: "entry" + (entry.read_only ? " read-only" : "") + (entry.valid ? "" : " invalid") + (entry.editor.value_problem ? " problem" : ""), title: reasons || null },
    element("label", { for: id, text: entry.label || entry.name }), control, element("span", { class: "unit", text: entry.unit }));
  const type = entry.editor.type || {};
  const low = limitOf(type.min), high = limitOf(type.max);
  if (low !== undefined || high !== undefined) row.append(element("span", { class: "limits", "data-limits": entry.name, text: `from ${low ?? "-"} to ${high ?? "-"} ${entry.unit || ""}` }));
  return row;
}

async function openMenu(name, online) {
  try {
    const menu = await api(`/api/menu?name=${encodeURIComponent(name)}&online=${online}&lang=${state.lang}`);
    state.menu = name;
    state.online = online;
    document.getElementById("menu-title").textContent = menu.label || menu.name;
    document.getElementById("menu-mode").textContent = online ? "Online: a change is written into the device" : "Offline: a change is made in the data set";
    document.getElementById("entries").replaceChildren(...(menu.entries || []).map(entryRow));
    for (const button of document.querySelectorAll("nav button"))
      button.setAttribute("aria-current", button.dataset.menu === name && Number(button.dataset.online) === online ? "true" : "false");
  } catch (failure) {
    say(failure.message, true);
  }
}

async function edit(name, value) {
  try {
    const outcome = await api("/api/edit", { name, value, lang: state.lang });
    const changed = Object.keys(outcome.changed || {});
    say(`${name} set${outcome.saved ? ", saved to " + outcome.saved : ""}${changed.length ? "; changed: " + changed.join(", ") : ""}`);
  } catch (failure) {
    say(failure.message, true);
  }
  await openMenu(state.menu, state.online);
}

async function write(name, value) {
  try {
    const answer = await api("/api/write", { name, value, lang: state.lang });
    showCommands(answer.commands || []);
    say(answer.failure ? answer.failure : `${name} written into the device`, !!answer.failure);
  } catch (failure) {
    say(failure.message, true);
  }
  await openMenu(state.menu, state.online);
}

// ---- methods, transfers and their log

function showCommands(commands) {
  const log = document.getElementById("log");
  log.replaceChildren(...commands.map((c) => element("li", { text: `${c.method ? c.method + ": " : ""}command ${c.number}${c.name ? " " + c.name : ""}, attempt ${c.attempt}: ${c.response_code === null ? "no reply" : "response " + c.response_code}` })));
}

function setBusy(busy, text) {
  state.busy = busy;
  document.getElementById("upload").disabled = busy;
  document.getElementById("download").disabled = busy;
  document.getElementById("stop").disabled = !busy;
  if (text) document.getElementById("progress-label").textContent = text;
}

async function runMethod(name, label) {
  setBusy(true, `Running ${label}...`);
  try {
    const run = await api("/api/run", { name, lang: state.lang });
    showCommands(run.commands || []);
    setBusy(false, `${label}: ${run.failure ? run.failure : "done"}, ${(run.commands || []).length} commands`);
    say(run.failure ? run.failure : `${label} ran`, !!run.failure);
  } catch (failure) {
    setBusy(false, `${label}: ${failure.message}`);
    say(failure.message, true);
  }
  await openMenu(state.menu, state.online);
}

async function startTransfer(kind) {
  try {
    setBusy(true, `${kind}: starting`);
    // The log and the status bar tell of this transfer, not of the one before.
    showCommands([]);
    say(`${kind} running`);
    const progress = document.getElementById("progress");
    progress.value = 0;
    progress.max = 1;
    await api("/api/transfer", { kind, lang: state.lang });
  } catch (failure) {
    setBusy(false, failure.message);
    say(failure.message, true);
  }
}

function onProgress(data) {
  const progress = document.getElementById("progress");
  progress.max = data.total;
  progress.value = data.step;
  const again = data.attempt > 1 ? ` sent again (attempt ${data.attempt}: ${data.resent_because})` : "";
  setBusy(true, `${data.operation}: ${data.phase} ${data.step} of ${data.total}: ${data.doing}${again}`);
}

async function onDone(data) {
  if (data.operation === "run") return;
  const report = data.report || {};
  const progress = document.getElementById("progress");
  if (report.completed) progress.value = progress.max;
  showCommands(report.commands || []);
  const text = report.completed ? `${data.operation} completed${report.saved ? ", saved to " + report.saved : ""}` : `${data.operation}: ${report.failure}`;
  setBusy(false, text);
  say(text, !report.completed);
  await openMenu(state.menu, state.online);
}

function followEvents() {
  // Only what happens from now on: the events before this page came are not its own.
  const events = new EventSource(`/api/events?after=${state.settings.last_event}`);
  events.addEventListener("progress", (event) => onProgress(JSON.parse(event.data)));
  events.addEventListener("done", (event) => onDone(JSON.parse(event.data)));
  events.addEventListener("edited", () => { if (!state.busy) openMenu(state.menu, state.online); });
}

// ---- the live view

function drawTrend() {
  const canvas = document.getElementById("trend");
  const context = canvas.getContext("2d");
  context.clearRect(0, 0, canvas.width, canvas.height);
  const points = state.trend;
  if (points.length < 2) return;
  const values = points.map((p) => p.value);
  const low = Math.min(...values), high = Math.max(...values);
  const span = high - low || 1;
  const first = points[0].time, last = points[points.length - 1].time;
  context.strokeStyle = "#1d3b5a";
  context.lineWidth = 2;
  context.beginPath();
  points.forEach((p, i) => {
    const x = ((p.time - first) / (last - first || 1)) * (canvas.width - 10) + 5;
    const y = canvas.height - 5 - ((p.value - low) / span) * (canvas.height - 10);
    if (i === 0) context.moveTo(x, y); else context.lineTo(x, y);
  });
  context.stroke();
  context.fillStyle = "#4a5a6a";
  context.fillText(`${high.toFixed(2)}`, 5, 12);
  context.fillText(`${low.toFixed(2)}`, 5, canvas.height - 8);
}

function showLive(live) {
  const list = document.getElementById("live-values");
  list.replaceChildren();
  for (const [name, value] of Object.entries(live.values || {})) list.append(element("dt", { text: name }), element("dd", { "data-live": name, text: `${value.text} ${value.unit || ""}` }));
  const bits = (live.device_status && live.device_status.bits) || [];
  const values = live.values || {};
  const noted = (name, label) => (values[name] ? [element("span", { class: "noted", text: `${label}: ${values[name].text}` })] : []);
  document.getElementById("device-status").replaceChildren(
    element("span", { text: "Device status: " }), ...(bits.length ? bits.map((b) => element("span", { class: "bit", text: b })) : [document.createTextNode("no bit set")]),
    ...noted("configuration_changed", "Configuration changed"), ...noted("diagnostic_code", "Diagnostics"));
  const measured = live.values && live.values.measured_temp;
  if (measured && measured.value) {
    state.trend.push({ time: Date.now(), value: Object.values(measured.value)[0] });
    const since = Date.now() - 5 * 60 * 1000;
    state.trend = state.trend.filter((p) => p.time >= since);
    drawTrend();
  }
}

async function pollLive() {
  let wait = Number(document.getElementById("live-seconds").value || 2) * 1000;
  if (document.getElementById("live-on").checked && !state.busy) {
    const response = await fetch(`/api/live?lang=${state.lang}`);
    const answer = await response.json();
    if (response.status === 429) wait = Math.max(wait, answer.retry_after_ms);
    else if (response.ok) {
      showLive(answer);
      wait = Math.max(wait, answer.next_after_ms);
    } else say(answer.error || answer.refused, true);
  }
  setTimeout(pollLive, wait);
}

async function start() {
  try {
    state.settings = await api("/api/settings");
    const language = document.getElementById("language");
    for (const lang of state.settings.languages) language.append(element("option", { value: lang, text: lang }));
    language.addEventListener("change", async () => {
      state.lang = language.value;
      document.documentElement.lang = state.lang === "kt" ? "en" : state.lang;
      await loadTrees();
      await openMenu(state.menu, state.online);
    });
    document.getElementById("device").textContent = "Device: " + state.settings.device;
    document.getElementById("upload").addEventListener("click", () => startTransfer("upload"));
    document.getElementById("download").addEventListener("click", () => startTransfer("download"));
    document.getElementById("stop").addEventListener("click", () => api("/api/stop", {}).catch((failure) => say(failure.message, true)));
    await loadTrees();
    await openMenu(state.settings.root_menu, state.settings.online ? 1 : 0);
    followEvents();
    pollLive();
    say("Ready" + (state.settings.dataset ? ": editing " + state.settings.dataset : ": edits kept for this session"));
  } catch (failure) {
    say(failure.message, true);
  }
}

start();
