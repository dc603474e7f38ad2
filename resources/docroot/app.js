'use strict';

// The entry list is not JSON and is never evaluated: it is read by its terminators.
// Each entry is {'name':'…', 'id':N}; inside a name only "'" is escaped, as "\'", so the
// sequence "', 'id':" can only be the end of a name.
function parseList(text) {
  const head = "{'name':'";
  const end = /', 'id':(\d+)\}/g;
  const entries = [];
  if (!text.startsWith('[')) throw new Error('not a list');
  let pos = 1;
  while (pos < text.length && text[pos] !== ']') {
    if (!text.startsWith(head, pos)) throw new Error('malformed list');
    const start = pos + head.length;
    end.lastIndex = start;
    const m = end.exec(text);
    if (!m) throw new Error('malformed list');
    entries.push({ name: text.slice(start, m.index).replace(/\\'/g, "'"), id: Number(m[1]) });
    pos = end.lastIndex;
    if (text[pos] === ',') pos++;
  }
  return entries;
}

const $ = (id) => document.getElementById(id);

// Sent with every request that changes the library; the server refuses such requests without it.
const requestHeader = ['X-Requested-With', 'XMLHttpRequest'];

// The library's own folders at the top level are never deleted (the server refuses too).
const protectedNames = new Set(['Recents', 'Backup', 'Imported Docs']);
function isProtected(path) {
  return protectedNames.has(path) || ['.private', 'private'].includes(path.split('/')[0].toLowerCase());
}
const expanded = new Set();
let rootNames = new Set();

function svg(paths, cls) {
  const ns = 'http://www.w3.org/2000/svg';
  const el = document.createElementNS(ns, 'svg');
  el.setAttribute('viewBox', '0 0 24 24');
  el.setAttribute('width', '20');
  el.setAttribute('height', '20');
  el.setAttribute('aria-hidden', 'true');
  if (cls) el.setAttribute('class', cls);
  for (const d of paths) {
    const p = document.createElementNS(ns, 'path');
    p.setAttribute('d', d);
    p.setAttribute('fill', 'currentColor');
    el.appendChild(p);
  }
  return el;
}
const icons = {
  folder: ['M3 6.5A2.5 2.5 0 0 1 5.5 4h4l2 2.5h7A2.5 2.5 0 0 1 21 9v8.5a2.5 2.5 0 0 1-2.5 2.5h-13A2.5 2.5 0 0 1 3 17.5z'],
  file: ['M6 2h8l5 5v13a2 2 0 0 1-2 2H6a2 2 0 0 1-2-2V4a2 2 0 0 1 2-2zm7 1.5V8h4.5z'],
  chevron: ['M9 6l6 6-6 6-1.4-1.4L12.2 12 7.6 7.4z'],
  trash: ['M9 3h6l1 2h4v2H4V5h4zm-3 6h12l-1 11a2 2 0 0 1-2 2H9a2 2 0 0 1-2-2z'],
};

// The list's "X-Folder-Ids" header names the folder entries by id, as runs ("0-3,7"), so an
// empty folder is not taken for a file.
function parseFolderIds(header) {
  const ids = new Set();
  for (const run of (header || '').split(',')) {
    const m = /^\s*(\d+)(?:-(\d+))?\s*$/.exec(run);
    if (!m) continue;
    const first = Number(m[1]), last = m[2] === undefined ? first : Number(m[2]);
    for (let id = first; id <= last && id - first < 1000000; id++) ids.add(id);
  }
  return ids;
}

function buildTree(entries, folderIds) {
  const root = { children: new Map() };
  for (const e of entries) {
    let node = root;
    const parts = e.name.split('/');
    parts.forEach((part, i) => {
      if (!node.children.has(part))
        node.children.set(part, { name: part, path: parts.slice(0, i + 1).join('/'), children: new Map(), folder: false });
      node = node.children.get(part);
    });
    if (folderIds.has(e.id)) node.folder = true;
  }
  return root;
}

function isFolderNode(node) { return node.folder || node.children.size > 0; }

function sortedChildren(node) {
  return [...node.children.values()].sort((a, b) => {
    const af = isFolderNode(a), bf = isFolderNode(b);
    if (af !== bf) return af ? -1 : 1;
    return a.name.localeCompare(b.name, undefined, { numeric: true, sensitivity: 'base' });
  });
}

function fileUrl(path) { return '/files/' + encodeURIComponent(path); }

function renderNode(node) {
  const li = document.createElement('li');
  li.setAttribute('role', 'treeitem');
  const row = document.createElement('div');
  row.className = 'row';
  const isFolder = isFolderNode(node);
  let sub = null;
  if (isFolder) {
    const toggle = document.createElement('button');
    toggle.type = 'button';
    toggle.className = 'toggle';
    toggle.title = 'Show or hide the contents';
    toggle.appendChild(svg(icons.chevron));
    sub = document.createElement('ul');
    sub.setAttribute('role', 'group');
    const open = expanded.has(node.path);
    toggle.classList.toggle('open', open);
    sub.hidden = !open;
    li.setAttribute('aria-expanded', String(open));
    const flip = () => {
      const now = sub.hidden;
      sub.hidden = !now;
      toggle.classList.toggle('open', now);
      li.setAttribute('aria-expanded', String(now));
      if (now) expanded.add(node.path); else expanded.delete(node.path);
    };
    toggle.addEventListener('click', flip);
    row.appendChild(toggle);
    row.appendChild(svg(icons.folder, 'kind'));
    const label = document.createElement('span');
    label.className = 'label folder-name';
    label.textContent = node.name;
    label.addEventListener('click', flip);
    row.appendChild(label);
  } else {
    const spacer = document.createElement('span');
    spacer.className = 'spacer';
    row.appendChild(spacer);
    row.appendChild(svg(icons.file, 'kind file'));
    const link = document.createElement('a');
    link.className = 'label';
    link.href = fileUrl(node.path);
    link.download = node.name;
    link.textContent = node.name;
    link.title = 'Download ' + node.name;
    row.appendChild(link);
  }
  if (!isProtected(node.path)) {
    const remove = document.createElement('button');
    remove.type = 'button';
    remove.className = 'remove';
    remove.title = 'Delete ' + node.name;
    remove.setAttribute('aria-label', 'Delete ' + node.name);
    remove.appendChild(svg(icons.trash));
    remove.addEventListener('click', () => confirmDelete(node.path, isFolder));
    row.appendChild(remove);
  }
  li.appendChild(row);
  if (sub) {
    for (const child of sortedChildren(node)) sub.appendChild(renderNode(child));
    li.appendChild(sub);
  }
  return li;
}

function showMessage(text, info) {
  const m = $('message');
  m.textContent = text;
  m.classList.toggle('info', !!info);
  m.hidden = !text;
}

async function loadList() {
  let entries, folderIds;
  try {
    const response = await fetch('/files', { cache: 'no-store' });
    if (!response.ok) throw new Error('The library is not available (' + response.status + ').');
    folderIds = parseFolderIds(response.headers.get('X-Folder-Ids'));
    entries = parseList(await response.text());
  } catch (err) {
    showMessage(err.message || 'The library could not be loaded.');
    return null;
  }
  showMessage('');
  const tree = buildTree(entries, folderIds);
  rootNames = new Set(tree.children.keys());
  const list = $('tree');
  list.replaceChildren(...sortedChildren(tree).map(renderNode));
  const files = entries.filter((e) => !folderIds.has(e.id) && !entries.some((o) => o.name.startsWith(e.name + '/'))).length;
  $('count').textContent = entries.length ? files + (files === 1 ? ' item' : ' items') : '';
  $('empty').hidden = entries.length > 0;
  return entries;
}

function confirmDelete(path, isFolder) {
  const dialog = $('confirm');
  const name = path.split('/').pop();
  $('confirm-title').textContent = isFolder ? 'Delete this folder?' : 'Delete this file?';
  $('confirm-text').textContent = isFolder
    ? '“' + name + '” and everything in it will be removed from the library.'
    : '“' + name + '” will be removed from the library.';
  dialog.returnValue = '';
  dialog.onclose = async () => {
    if (dialog.returnValue !== 'delete') return;
    try {
      const response = await fetch(fileUrl(path), {
        method: 'POST',
        headers: { 'Content-Type': 'application/x-www-form-urlencoded', [requestHeader[0]]: requestHeader[1] },
        body: '_method=delete',
      });
      if (response.status === 403) throw new Error('“' + name + '” is kept by the library and cannot be deleted.');
      if (!response.ok) throw new Error();
    } catch (err) {
      showMessage(err.message || '“' + name + '” could not be deleted.');
      return;
    }
    const entries = await loadList();
    if (entries && entries.some((e) => e.name === path))
      showMessage('“' + name + '” could not be deleted.');
  };
  dialog.showModal();
  $('confirm-cancel').focus();
}

// Uploads: one POST per file (field "newfile"), one after another, each with its own bar.
const queue = [];
let uploading = false;

function formatSize(bytes) {
  if (bytes < 1024) return bytes + ' B';
  const units = ['KB', 'MB', 'GB', 'TB'];
  let v = bytes, i = -1;
  do { v /= 1024; i++; } while (v >= 1024 && i < units.length - 1);
  return v.toFixed(v < 10 ? 1 : 0) + ' ' + units[i];
}

function addUploads(files) {
  if (!files.length) return;
  $('uploads').hidden = false;
  for (const file of files) {
    const li = document.createElement('li');
    li.className = 'upload';
    const name = document.createElement('span');
    name.className = 'name';
    name.textContent = file.name;
    const state = document.createElement('span');
    state.className = 'state';
    state.textContent = 'Waiting · ' + formatSize(file.size);
    const bar = document.createElement('progress');
    bar.max = 100;
    bar.value = 0;
    li.append(name, state, bar);
    $('upload-list').appendChild(li);
    queue.push({ file, li, state, bar });
  }
  pump();
}

function finish(item, ok, text) {
  item.li.classList.add(ok ? 'done' : 'failed');
  item.li.dataset.finished = '1';
  item.state.textContent = text;
  if (ok) item.bar.value = 100;
}

// The outcome the server sent as JSON, or null for any other answer.
function uploadAnswer(xhr) {
  if (!(xhr.getResponseHeader('Content-Type') || '').startsWith('application/json')) return null;
  try {
    const answer = JSON.parse(xhr.responseText);
    return answer && typeof answer === 'object' ? answer : null;
  } catch (err) {
    return null;
  }
}

function sendOne(item) {
  return new Promise((resolve) => {
    if (rootNames.has(item.file.name)) {
      finish(item, false, 'Already in the library — not replaced');
      resolve();
      return;
    }
    const form = new FormData();
    form.append('newfile', item.file, item.file.name);
    const xhr = new XMLHttpRequest();
    xhr.open('POST', '/files');
    xhr.setRequestHeader(requestHeader[0], requestHeader[1]);
    xhr.setRequestHeader('Accept', 'application/json');
    xhr.upload.onprogress = (e) => {
      if (!e.lengthComputable) return;
      item.bar.value = Math.round((e.loaded / e.total) * 100);
      item.state.textContent = item.bar.value + '% of ' + formatSize(e.total);
    };
    // The server answers each upload with what became of it; the page shows exactly that.
    xhr.onload = async () => {
      const answer = uploadAnswer(xhr);
      await loadList();
      if (xhr.status >= 200 && xhr.status < 300 && answer && typeof answer.stored === 'string') {
        finish(item, true, answer.stored === item.file.name ? 'Uploaded' : 'Uploaded as “' + answer.stored + '”');
      } else if (answer && typeof answer.refused === 'string') {
        finish(item, false, 'Not stored — ' + answer.refused);
      } else {
        const reasons = { 413: 'Too large', 507: 'Not enough free space on the device' };
        finish(item, false, reasons[xhr.status] || 'Failed (' + xhr.status + ')');
      }
      resolve();
    };
    xhr.onerror = () => { finish(item, false, 'Connection lost'); resolve(); };
    item.state.textContent = 'Starting…';
    xhr.send(form);
  });
}

async function pump() {
  if (uploading) return;
  uploading = true;
  while (queue.length) await sendOne(queue.shift());
  uploading = false;
}

function setupDrop() {
  let depth = 0;
  const overlay = $('overlay'), zone = $('drop');
  const hasFiles = (e) => e.dataTransfer && [...e.dataTransfer.types].includes('Files');
  window.addEventListener('dragenter', (e) => {
    if (!hasFiles(e)) return;
    e.preventDefault();
    if (depth++ === 0) { overlay.hidden = false; zone.classList.add('active'); }
  });
  window.addEventListener('dragover', (e) => { if (hasFiles(e)) e.preventDefault(); });
  window.addEventListener('dragleave', () => {
    if (depth > 0 && --depth === 0) { overlay.hidden = true; zone.classList.remove('active'); }
  });
  window.addEventListener('drop', (e) => {
    if (!hasFiles(e)) return;
    e.preventDefault();
    depth = 0;
    overlay.hidden = true;
    zone.classList.remove('active');
    addUploads([...e.dataTransfer.files]);
  });
}

document.addEventListener('DOMContentLoaded', () => {
  $('picker').addEventListener('change', (e) => {
    addUploads([...e.target.files]);
    e.target.value = '';
  });
  $('refresh').addEventListener('click', loadList);
  $('clear-uploads').addEventListener('click', () => {
    for (const li of [...$('upload-list').children]) if (li.dataset.finished) li.remove();
    $('uploads').hidden = $('upload-list').children.length === 0;
  });
  setupDrop();
  loadList();
});
