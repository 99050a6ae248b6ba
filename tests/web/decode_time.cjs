// Times the viewer's module over every archive of a folder as the page uses
// it: each archive opened and every entry's files written (scripts/bench.sh
// sets this against velmark's batch over the same archives).
//   node decode_time.cjs VIEWER-FOLDER ARCHIVE-FOLDER
// Prints the seconds taken, without the module's start, and the files written.
'use strict';
const fs = require('fs');
const path = require('path');

const [viewerFolder, archiveFolder] = process.argv.slice(2).map((folder) => path.resolve(folder));
const { viewerCalls } = require(path.join(viewerFolder, 'calls.js'));
const VelmarkViewer = require(path.join(viewerFolder, 'velmark-viewer.js'));

(async () => {
  const calls = viewerCalls(await VelmarkViewer({ wasmBinary: fs.readFileSync(path.join(viewerFolder, 'velmark-viewer.wasm')) }));
  const archives = fs.readdirSync(archiveFolder).filter((name) => /\.lbx$/i.test(name)).sort();
  const started = process.hrtime.bigint();
  let files = 0;
  for (const name of archives) {
    const archive = calls.open(name, fs.readFileSync(path.join(archiveFolder, name)));
    const count = calls.list(archive).length;
    for (let index = 0; index < count; index++) files += calls.export(archive, index).files.length;
    calls.close(archive);
  }
  console.log(`${Number(process.hrtime.bigint() - started) / 1e9} ${files}`);
})();
