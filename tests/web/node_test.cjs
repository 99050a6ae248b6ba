// The viewer's module under node against velmark itself: every archive of a
// folder opened by the module, every entry exported, and each file compared
// byte for byte with the file velmark wrote of it beside the archive.
//   node node_test.cjs VIEWER-FOLDER ARCHIVE-FOLDER
// ARCHIVE-FOLDER holds the archives, velmark's files of them, and for an
// archive velmark refuses, ARCHIVE.message: the message velmark gave.
// Then a picture too large to show or write must be refused with a message.
// The terrain sheet is compared outside its tile numbers: the module draws no
// text (the page writes them with the browser's fonts).
'use strict';
const fs = require('fs');
const path = require('path');

const [viewerFolder, archiveFolder] = process.argv.slice(2).map((folder) => path.resolve(folder));
const { viewerCalls } = require(path.join(viewerFolder, 'calls.js'));
const VelmarkViewer = require(path.join(viewerFolder, 'velmark-viewer.js'));

const failures = [];
function fail(what) {
  failures.push(what);
  console.log('FAIL ' + what);
}

// The rows of a terrain sheet BMP that hold tiles (its numbers lie between them).
const TileHeight = 18, SlotHeight = 2 * 18 + 3, Gap = 3;
function sheetTileRows(bmp) {
  const height = bmp.readInt32LE(22), width = bmp.readInt32LE(18);
  const stride = (width * 3 + 3) & ~3, start = bmp.readUInt32LE(10);
  const rows = [];
  for (let y = 0; y < height; y++) {
    const inSlot = (y - Gap) % SlotHeight;
    if (y >= Gap && inSlot < TileHeight) rows.push(bmp.subarray(start + (height - 1 - y) * stride, start + (height - y) * stride));
  }
  return Buffer.concat(rows);
}

function sameFile(name, ours, theirs, role) {
  ours = Buffer.from(ours);
  if (role === 'sheet') return ours.length === theirs.length && sheetTileRows(ours).equals(sheetTileRows(theirs));
  return ours.equals(theirs);
}

(async () => {
  const module = await VelmarkViewer({ wasmBinary: fs.readFileSync(path.join(viewerFolder, 'velmark-viewer.wasm')) });
  const calls = viewerCalls(module);
  const archives = fs.readdirSync(archiveFolder).filter((name) => /\.lbx$/i.test(name)).sort();
  if (archives.length === 0) fail('no archives in ' + archiveFolder);
  let compared = 0;
  const writtenAll = [];
  for (const name of archives) {
    const refused = path.join(archiveFolder, name + '.message');
    let archive;
    try {
      archive = calls.open(name, fs.readFileSync(path.join(archiveFolder, name)));
    } catch (error) {
      const expected = fs.existsSync(refused) ? fs.readFileSync(refused, 'utf8').trim() : '(opened)';
      if (!expected.includes(error.message)) fail(`${name}: refused with "${error.message}", velmark: "${expected}"`);
      continue;
    }
    if (fs.existsSync(refused)) fail(`${name}: opened, though velmark refused it`);
    const entries = calls.list(archive);
    entries.forEach((entry, index) => {
      const { files, error } = calls.export(archive, index);
      if (error) fail(`${name} entry ${index}: ${error}`);
      const planned = entry.files.map((file) => file[0]);
      const written = files.map((file) => file.name);
      writtenAll.push(...written);
      if (planned.join('/') !== written.join('/')) fail(`${name} entry ${index}: planned ${planned}, written ${written}`);
      files.forEach((file, f) => {
        const theirs = path.join(archiveFolder, file.name);
        if (!fs.existsSync(theirs)) return fail(`${file.name}: velmark wrote no such file`);
        if (!sameFile(file.name, file.bytes, fs.readFileSync(theirs), entry.files[f][2])) fail(`${file.name}: differs from velmark's`);
        compared++;
      });
    });
    calls.close(archive);
  }
  // A picture too large to show or to write is refused with a message, and the
  // module goes on working: 20 frames of 6000 x 6000 pixels, each one byte long.
  const frames = 20, table = 18 + 4 * (frames + 1), entrySize = table + frames;
  const big = Buffer.alloc(16 + entrySize);
  big.writeUInt16LE(1, 0);
  big.writeUInt32LE(0xfead, 2);
  big.writeUInt32LE(16, 8);
  big.writeUInt32LE(16 + entrySize, 12);
  big.writeUInt16LE(6000, 16);
  big.writeUInt16LE(6000, 18);
  big.writeUInt16LE(frames, 22);
  for (let i = 0; i <= frames; i++) big.writeUInt32LE(table + i, 16 + 18 + 4 * i);
  const bigArchive = calls.open('BIG.LBX', big);
  const bigEntry = calls.list(bigArchive)[0];
  if (bigEntry.kind !== 'picture') fail(`BIG.LBX: a ${bigEntry.kind}, not a picture`);
  try {
    calls.frames(bigArchive, 0);
    fail('BIG.LBX: 20 frames of 6000 x 6000 pixels shown');
  } catch (error) {
    if (!/more than the viewer shows at once/.test(error.message)) fail(`BIG.LBX: frames refused with "${error.message}"`);
  }
  const bigExport = calls.export(bigArchive, 0);
  if (!/^.BIG.LBX. contains .BIG_000.zungfx. whose 20 frames of 6000 x 6000 pixels would write \d+ bytes of BMP files, more than 1073741824$/.test(bigExport.error))
    fail(`BIG.LBX: the export ended with "${bigExport.error}", not velmark's budget message`);
  calls.close(bigArchive);
  if (calls.list(calls.open(archives[archives.length - 1], fs.readFileSync(path.join(archiveFolder, archives[archives.length - 1])))).length === 0)
    fail('the module does not open an archive after the refusals');

  // Every file velmark wrote is one the module wrote too.
  const ours = new Set(writtenAll);
  for (const name of fs.readdirSync(archiveFolder)) {
    if (/\.(lbx|message|json)$/i.test(name) || fs.statSync(path.join(archiveFolder, name)).isDirectory()) continue;
    if (!ours.has(name)) fail(`${name}: written by velmark, not by the module`);
  }
  console.log(`${compared} files compared with velmark's, ${failures.length} failures`);
  process.exit(failures.length === 0 && compared > 0 ? 0 : 1);
})().catch((error) => {
  console.log('FAIL ' + (error.stack || error));
  process.exit(1);
});
