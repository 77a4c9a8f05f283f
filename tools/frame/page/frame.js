// The browser frame's page: the menu tree in the side panel, the selected menu's entries as a
// form with the editor that fits each type, edits sent to the host with the device's checks.
"use strict";

const state = { lang: "en", menu: null, settings: null };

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

function treeList(node) {
  const list = element("ul");
  for (const entry of node.entries || []) {
    if (entry.kind !== "menu") continue;
    const button = element("button", { type: "button", "data-menu": entry.name, text: entry.label || entry.name });
    button.addEventListener("click", () => openMenu(entry.name));
    list.append(element("li", {}, button, entry.entries ? treeList(entry) : null));
  }
  return list;
}

async function loadTree() {
  const root = await api(`/api/menu?name=${encodeURIComponent(state.settings.root_menu)}&lang=${state.lang}`);
  const tree = document.getElementById("tree");
  tree.replaceChildren(element("button", { type: "button", "data-menu": root.name, text: root.label || root.name }), treeList(root));
  tree.firstChild.addEventListener("click", () => openMenu(root.name));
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
    button.addEventListener("click", () => openMenu(entry.name));
    return element("div", { class: "entry submenu" }, element("span", { text: "Menu" }), button);
  }
  if (entry.kind !== "variable" || !entry.editor) return element("div", { class: "entry" }, element("span", { text: entry.label || entry.name }), element("span", { text: entry.note || entry.kind }));
  const id = `entry-${index}`;
  const { control, read } = editorFor(entry, id);
  const reasons = [entry.editor.read_only_reason, entry.editor.invalid_reason, entry.editor.value_problem].filter(Boolean).join("; ");
  if (entry.read_only || !entry.valid) control.disabled = true;
  if (reasons) control.title = reasons;
  control.setAttribute("data-name", entry.name);
  control.addEventListener("change", () => edit(entry.name, read(control)));
  const row = element("div", { class: "entry" + (entry.read_only ? " read-only" : "") + (entry.valid ? "" : " invalid") + (entry.editor.value_problem ? " problem" : ""), title: reasons || null },
    element("label", { for: id, text: entry.label || entry.name }), control, element("span", { class: "unit", text: entry.unit }));
  const type = entry.editor.type || {};
  const low = limitOf(type.min), high = limitOf(type.max);
  if (low !== undefined || high !== undefined) row.append(element("span", { class: "limits", "data-limits": entry.name, text: `from ${low ?? "-"} to ${high ?? "-"} ${entry.unit || ""}` }));
  return row;
}

async function openMenu(name) {
  try {
    const menu = await api(`/api/menu?name=${encodeURIComponent(name)}&lang=${state.lang}`);
    state.menu = name;
    document.getElementById("menu-title").textContent = menu.label || menu.name;
    document.getElementById("entries").replaceChildren(...(menu.entries || []).map(entryRow));
    for (const button of document.querySelectorAll("nav button")) button.setAttribute("aria-current", button.dataset.menu === name ? "true" : "false");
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
  await openMenu(state.menu);
}

async function start() {
  try {
    state.settings = await api("/api/settings");
    const language = document.getElementById("language");
    for (const lang of state.settings.languages) language.append(element("option", { value: lang, text: lang }));
    language.addEventListener("change", async () => {
      state.lang = language.value;
      await loadTree();
      await openMenu(state.menu);
    });
    document.getElementById("mode").textContent = state.settings.online ? "online" : "offline";
    await loadTree();
    await openMenu(state.settings.root_menu);
    say("Ready" + (state.settings.dataset ? ": editing " + state.settings.dataset : ": edits kept for this session"));
  } catch (failure) {
    say(failure.message, true);
  }
}

start();
