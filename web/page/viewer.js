// The viewer page: archives chosen or dropped are opened by the worker
// (worker.js), which runs velmark's code; this script lists their entries and
// shows, plays and hands out what velmark writes of them. Everything that
// comes from a file (names, tables, messages) is put in as text, never as
// markup.
'use strict';

// Entries drawn at a time: a long archive's list grows as it is asked to.
const RowsAtATime = 400;
const CodePage437 = '\u263a\u263b\u2665\u2666\u2663\u2660\u2022\u25d8\u25cb\u25d9\u2642\u2640\u266a\u266b\u263c\u25ba\u25c4\u2195\u203c\u00b6\u00a7\u25ac\u21a8\u2191\u2193\u2192\u2190\u221f\u2194\u25b2\u25bc\u2302\u00c7\u00fc\u00e9\u00e2\u00e4\u00e0\u00e5\u00e7\u00ea\u00eb\u00e8\u00ef\u00ee\u00ec\u00c4\u00c5\u00c9\u00e6\u00c6\u00f4\u00f6\u00f2\u00fb\u00f9\u00ff\u00d6\u00dc\u00a2\u00a3\u00a5\u20a7\u0192\u00e1\u00ed\u00f3\u00fa\u00f1\u00d1\u00aa\u00ba\u00bf\u2310\u00ac\u00bd\u00bc\u00a1\u00ab\u00bb\u2591\u2592\u2593\u2502\u2524\u2561\u2562\u2556\u2555\u2563\u2551\u2557\u255d\u255c\u255b\u2510\u2514\u2534\u252c\u251c\u2500\u253c\u255e\u255f\u255a\u2554\u2569\u2566\u2560\u2550\u256c\u2567\u2568\u2564\u2565\u2559\u2558\u2552\u2553\u256b\u256a\u2518\u250c\u2588\u2584\u258c\u2590\u2580\u03b1\u00df\u0393\u03c0\u03a3\u03c3\u00b5\u03c4\u03a6\u0398\u03a9\u03b4\u221e\u03c6\u03b5\u2229\u2261\u00b1\u2265\u2264\u2320\u2321\u00f7\u2248\u00b0\u2219\u00b7\u221a\u207f\u00b2\u25a0\u00a0';  // bytes 1 to 31, 127, and 128 to 255
// The terrain sheet's slots and tile numbers, as velmark draws them.
const TileWidth = 20, TileHeight = 18, SlotGap = 3, TilesPerRow = 888;

const $ = (id) => document.getElementById(id);
const status = $('status');
let worker = null;
try {
  const inline = document.getElementById('worker-source');
  worker = inline
    ? new Worker(URL.createObjectURL(new Blob([inline.textContent], { type: 'text/javascript' })))
    : new Worker('worker.js');
} catch (error) {
  status.textContent = workerRefused(error.message);
}

// Why the worker did not start: a browser refuses a page opened from disk its
// worker file, which the one-file page does not need.
function workerRefused(reason) {
  return location.protocol === 'file:'
    ? 'This copy of the page cannot run from disk: open velmark-viewer.html, the one-file page, instead.'
    : 'The viewer cannot start its worker here: ' + reason;
}

const pending = new Map();
let nextRequest = 1;
if (worker) {
  worker.onmessage = (event) => {
    const { id, result, error } = event.data;
    const request = pending.get(id);
    pending.delete(id);
    if (error !== undefined) request.reject(new Error(error));
    else request.resolve(result);
  };
  worker.onerror = (event) => {
    event.preventDefault();
    status.textContent = workerRefused(event.message || 'it stopped');
    for (const request of pending.values()) request.reject(new Error('The worker stopped'));
    pending.clear();
  };
}

function ask(op, fields) {
  if (!worker) return Promise.reject(new Error(status.textContent));
  return new Promise((resolve, reject) => {
    const id = nextRequest++;
    pending.set(id, { resolve, reject });
    worker.postMessage({ id, op, ...fields });
  });
}

function element(tag, text, className) {
  const node = document.createElement(tag);
  if (text !== undefined) node.textContent = text;
  if (className) node.className = className;
  return node;
}

function button(text, action) {
  const node = element('button', text);
  node.type = 'button';
  node.addEventListener('click', action);
  return node;
}

// Bytes as text by code page 437, lines ended by CR LF as lines; a zero byte
// shows as the symbol for NUL.
function textOf437(bytes) {
  let out = '';
  for (let i = 0; i < bytes.length; i++) {
    const b = bytes[i];
    if (b === 13 && bytes[i + 1] === 10) { out += '\n'; i++; }
    else if (b === 0) out += '\u2400';
    else if (b >= 32 && b < 127) out += String.fromCharCode(b);
    else out += CodePage437[b < 32 ? b - 1 : b - 127 + 31];
  }
  return out;
}

// A 24-bit BMP, as velmark writes them, as ImageData.
function bmpImage(bytes) {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const start = view.getUint32(10, true), width = view.getInt32(18, true), height = view.getInt32(22, true);
  const stride = (width * 3 + 3) & ~3, image = new ImageData(width, height);
  for (let y = 0; y < height; y++) {
    const row = start + (height - 1 - y) * stride;
    for (let x = 0; x < width; x++) {
      const o = (y * width + x) * 4, i = row + x * 3;
      image.data[o] = bytes[i + 2];
      image.data[o + 1] = bytes[i + 1];
      image.data[o + 2] = bytes[i];
      image.data[o + 3] = 255;
    }
  }
  return image;
}

function canvasOf(image, className) {
  const canvas = element('canvas', undefined, className);
  canvas.width = image.width;
  canvas.height = image.height;
  canvas.getContext('2d').putImageData(image, 0, 0);
  return canvas;
}

// Blob URLs of the entry shown, let go when another is shown.
let shownUrls = [];
let stopShown = () => {};
function urlOf(bytes, type) {
  const url = URL.createObjectURL(new Blob([bytes], { type }));
  shownUrls.push(url);
  return url;
}

const mimeTypes = { bmp: 'image/bmp', wav: 'audio/wav', midi: 'audio/midi', listing: 'text/plain', text: 'text/plain' };

async function showEntry(archive, entry, index) {
  stopShown();
  stopShown = () => {};
  for (const url of shownUrls) URL.revokeObjectURL(url);
  shownUrls = [];
  const detail = $('detail'), view = $('view'), downloads = $('downloads');
  detail.hidden = false;
  detail.dataset.entry = String(index);
  detail.dataset.kind = entry.kind;
  $('detail-title').textContent = `${entry.name} (${entry.listed}, ${entry.size} bytes)`;
  $('detail-error').textContent = '';
  view.replaceChildren(element('p', 'Decoding\u2026'));
  downloads.replaceChildren();
  detail.scrollIntoView({ block: 'nearest' });
  let result;
  try {
    result = await ask('export', { archive: archive.number, index });
  } catch (error) {
    view.replaceChildren();
    $('detail-error').textContent = error.message;
    return;
  }
  if (detail.dataset.entry !== String(index)) return;
  view.replaceChildren();
  if (result.error) $('detail-error').textContent = result.error;
  const formats = new Map(entry.files.map(([name, format, role]) => [name, { format, role }]));
  for (const file of result.files) {
    const link = element('a', file.name);
    link.href = urlOf(file.bytes, mimeTypes[formats.get(file.name).format] || 'application/octet-stream');
    link.download = file.name;
    const item = element('li');
    item.append(link, ` (${file.bytes.length} bytes)`);
    downloads.append(item);
  }
  if (result.files.length === 0 && !result.error) downloads.append(element('li', 'none: the entry has no bytes'));
  const shown = { picture: showPicture, terrain: showTerrain, table: showTable, sound: showSound, song: showSong };
  try {
    if (shown[entry.kind]) await shown[entry.kind](view, result.files, formats, archive, index);
    else if (entry.kind === 'song-xmi') view.append(element('p', 'This song is kept as XMI, as velmark keeps it: it is not converted, so not played.'));
    else if (entry.kind === 'data') view.append(element('p', 'Data of no kind velmark converts: its file is the entry\'s bytes, unchanged.'));
  } catch (error) {
    $('detail-error').textContent = error.message;
  }
}

async function showPicture(view, files, formats, archive, index) {
  const picture = await ask('frames', { archive: archive.number, index });
  if (picture.frames === 0) return view.append(element('p', 'The picture has no frames.'));
  const canvas = element('canvas', undefined, 'picture');
  canvas.width = picture.width;
  canvas.height = picture.height;
  canvas.setAttribute('role', 'img');
  const scale = Math.max(1, Math.min(4, Math.floor(480 / Math.max(picture.width, picture.height))));
  canvas.style.width = picture.width * scale + 'px';
  const context = canvas.getContext('2d');
  const label = element('span');
  let frame = 0, timer = null;
  function draw(next) {
    frame = (next + picture.frames) % picture.frames;
    context.putImageData(new ImageData(picture.rgba[frame], picture.width, picture.height), 0, 0);
    canvas.dataset.frame = String(frame);
    label.textContent = `Frame ${frame + 1} of ${picture.frames}`;
    canvas.setAttribute('aria-label', `Frame ${frame + 1} of ${picture.frames}, ${picture.width} x ${picture.height} pixels`);
  }
  const play = button('Play', () => {
    if (timer) { clearInterval(timer); timer = null; play.textContent = 'Play'; }
    else { timer = setInterval(() => draw(frame + 1), 100); play.textContent = 'Pause'; }
  });
  stopShown = () => clearInterval(timer);
  const controls = element('div', undefined, 'controls');
  controls.append(button('Previous frame', () => draw(frame - 1)), button('Next frame', () => draw(frame + 1)), play, label);
  if (picture.frames === 1) play.disabled = true;
  const stage = element('div', undefined, 'stage');
  stage.append(canvas);
  const palette = element('canvas', undefined, 'palette');
  palette.width = palette.height = 16;
  const swatches = palette.getContext('2d').createImageData(16, 16);
  picture.colors.forEach((color, i) => {
    swatches.data.set([color & 255, (color >> 8) & 255, (color >> 16) & 255, 255], i * 4);
  });
  palette.getContext('2d').putImageData(swatches, 0, 0);
  palette.setAttribute('role', 'img');
  const paletteText = picture.ownPalette
    ? `The picture's own palette for colours ${picture.firstColor} to ${picture.firstColor + picture.colorCount - 1}, the built-in one for the rest`
    : 'The built-in palette';
  palette.setAttribute('aria-label', paletteText);
  view.append(element('p', `${picture.width} x ${picture.height} pixels, ${picture.frames} frame${picture.frames === 1 ? '' : 's'}; where no frame has drawn the checkerboard shows through (velmark's files have magenta there).`),
    stage, controls, element('h3', 'Palette in use'), palette, element('p', paletteText + '.'));
  draw(0);
}

function showTerrain(view, files, formats) {
  const sheetFile = files.find((file) => formats.get(file.name).role === 'sheet');
  const tiles = files.filter((file) => formats.get(file.name).role === 'tile').length;
  view.append(element('p', `${tiles} tiles of ${TileWidth} x ${TileHeight} pixels, numbered on the sheet.`));
  if (!sheetFile) return;
  const image = bmpImage(sheetFile.bytes);
  const canvas = canvasOf(image, 'sheet');
  canvas.setAttribute('role', 'img');
  canvas.setAttribute('aria-label', `The terrain sheet: ${tiles} tiles with their numbers`);
  const context = canvas.getContext('2d');
  context.fillStyle = '#000';
  context.font = '11px "Arial Narrow", "Liberation Sans Narrow", sans-serif';
  context.textBaseline = 'top';
  for (let n = 0; n < tiles; n++) {
    const x = (TileWidth + SlotGap) * (n % TilesPerRow) + SlotGap, y = (2 * TileHeight + SlotGap) * Math.floor(n / TilesPerRow) + SlotGap;
    context.fillText(String(n).padStart(4, '0'), x, y + TileHeight + SlotGap, TileWidth + SlotGap);
  }
  const stage = element('div', undefined, 'stage');
  stage.append(canvas);
  view.append(stage);
}

function showTable(view, files) {
  if (files.length) view.append(element('pre', textOf437(files[0].bytes)));
}

function showSound(view, files, formats) {
  for (const file of files) {
    view.append(element('h3', file.name));
    if (formats.get(file.name).format === 'wav') {
      const audio = element('audio');
      audio.controls = true;
      audio.src = urlOf(file.bytes, 'audio/wav');
      audio.setAttribute('aria-label', 'Sound block ' + file.name);
      view.append(audio);
    } else {
      view.append(element('pre', textOf437(file.bytes)));
    }
  }
}

function showSong(view, files) {
  if (!files.length) return;
  const song = readMidi(files[0].bytes);
  const length = element('p', `${song.notes.length} notes, ${song.duration.toFixed(2)} seconds.`);
  length.className = 'song-length';
  length.dataset.seconds = String(song.duration);
  let playing = null, context = null;
  const play = button('Play the song', () => {
    if (playing) return playing.stop();
    context = context || new AudioContext();
    context.resume();
    play.textContent = 'Stop';
    playing = playSong(context, song, () => { playing = null; play.textContent = 'Play the song'; });
  });
  stopShown = () => { if (playing) playing.stop(); if (context) context.close(); };
  view.append(length, play, element('p', 'Played by the page\'s own small synthesizer; the MIDI file below is velmark\'s.'));
}

// The files of an entry as lbxtool list names them: "A.bmp", "A.bmp B.bmp",
// "A.bmp .. Z.bmp (40 files)", or "-" for none.
function outputsText(names) {
  if (names.length === 0) return '-';
  if (names.length <= 2) return names.join(' ');
  return `${names[0]} .. ${names[names.length - 1]} (${names.length} files)`;
}

function addArchive(name, number, entries) {
  const section = element('section', undefined, 'archive');
  const heading = element('h2', name);
  heading.id = 'archive-' + number;
  section.setAttribute('aria-labelledby', heading.id);
  section.dataset.archive = String(number);
  const error = element('p', '', 'error');
  error.setAttribute('role', 'alert');
  const zip = button('Download all files as one zip', async () => {
    zip.disabled = true;
    status.textContent = `Writing every file of ${name}\u2026`;
    try {
      const blob = await ask('zip', { archive: number, name });
      const link = element('a');
      link.href = URL.createObjectURL(blob);
      link.download = name.replace(/\.[^.]*$/, '') + '.zip';
      link.click();
      setTimeout(() => URL.revokeObjectURL(link.href), 60000);
      status.textContent = `The files of ${name} are in ${link.download}.`;
    } catch (failure) {
      error.textContent = failure.message;
    }
    zip.disabled = false;
  });
  section.append(heading, element('p', `${entries.length} entries`), zip, error);
  const wrap = element('div', undefined, 'table-wrap');
  const table = element('table');
  table.append(element('caption', `The entries of ${name}`, 'visually-hidden'));
  const head = element('tr');
  for (const [text, cls] of [['#', ''], ['Entry', ''], ['Kind', ''], ['Size', ''], ['Offset', 'offset'], ['Files velmark writes', 'files'], ['', '']]) {
    const th = element('th', text, cls);
    th.scope = 'col';
    head.append(th);
  }
  if (!head.lastChild.textContent) head.lastChild.append(element('span', 'Show', 'visually-hidden'));
  const thead = element('thead');
  thead.append(head);
  const body = element('tbody');
  table.append(thead, body);
  wrap.append(table);
  section.append(wrap);
  const archive = { name, number };
  let drawn = 0;
  const more = button('Show more entries', drawMore);
  function drawMore() {
    const end = Math.min(entries.length, drawn + RowsAtATime);
    for (; drawn < end; drawn++) {
      const entry = entries[drawn], index = drawn, row = element('tr');
      row.dataset.index = String(index);
      row.append(element('td', String(index), 'number'), element('td', entry.name, 'name'), element('td', entry.listed, 'kind'),
        element('td', String(entry.size), 'number'), element('td', String(entry.offset), 'number offset'),
        element('td', outputsText(entry.files.map((file) => file[0])), 'files'));
      if (entry.error) row.lastChild.append(element('span', ' damaged: ' + entry.error, 'error'));
      const cell = element('td');
      const open = button('Show', () => showEntry(archive, entry, index));
      open.setAttribute('aria-label', 'Show entry ' + index);
      cell.append(open);
      row.append(cell);
      body.append(row);
    }
    more.hidden = drawn >= entries.length;
  }
  section.append(more);
  drawMore();
  $('archives').append(section);
}

async function openFiles(files) {
  for (const file of files) {
    status.textContent = `Opening ${file.name}\u2026`;
    try {
      const { archive, entries } = await ask('open', { name: file.name, file });
      addArchive(file.name, archive, entries);
      status.textContent = `${file.name}: ${entries.length} entries.`;
    } catch (error) {
      const section = element('section', undefined, 'archive');
      const message = element('p', error.message, 'error');
      message.setAttribute('role', 'alert');
      section.append(element('h2', file.name), message);
      $('archives').append(section);
      status.textContent = `${file.name} could not be opened.`;
    }
  }
}

$('files').addEventListener('change', (event) => {
  openFiles([...event.target.files]);
  event.target.value = '';
});
const drop = $('open');
document.addEventListener('dragover', (event) => { event.preventDefault(); drop.classList.add('over'); });
document.addEventListener('dragleave', () => drop.classList.remove('over'));
document.addEventListener('drop', (event) => {
  event.preventDefault();
  drop.classList.remove('over');
  openFiles([...event.dataTransfer.files]);
});
