// The viewer's worker: opens archives and writes their files with velmark's
// code in WebAssembly, so the page stays responsive while it decodes. Asked by
// {id, op, ...}, it answers {id, result} or {id, error}.
'use strict';

// In the one-file page the module and the helpers come before this script.
if (typeof VelmarkViewer === 'undefined') importScripts('velmark-viewer.js', 'calls.js', 'zip.js');

// The largest archive taken: its bytes are held twice in the module's memory,
// which ends at 2 GiB.
const MaxArchiveBytes = 512 * 1024 * 1024;
// The most bytes of files one zip download gathers.
const MaxZipBytes = 1024 * 1024 * 1024;

// The one-file page brings the module's wasm along in base64 (viewerWasm).
const ready = (typeof viewerWasm === 'string'
  ? VelmarkViewer({ wasmBinary: Uint8Array.from(atob(viewerWasm), (c) => c.charCodeAt(0)) })
  : VelmarkViewer()).then(viewerCalls);

const operations = {
  async open(calls, { name, file }) {
    if (file.size > MaxArchiveBytes)
      throw new Error(`${name} has ${file.size} bytes; the viewer takes archives of up to ${MaxArchiveBytes} bytes`);
    const archive = calls.open(name, await file.arrayBuffer());
    return { archive, entries: calls.list(archive) };
  },
  export(calls, { archive, index }) {
    return calls.export(archive, index);
  },
  frames(calls, { archive, index }) {
    return calls.frames(archive, index);
  },
  // Every entry's files in one zip file; the entries that fail are named in
  // a text file inside it.
  zip(calls, { archive, name }) {
    const files = [], faults = [];
    let total = 0;
    calls.list(archive).forEach((entry, index) => {
      const result = calls.export(archive, index);
      for (const file of result.files) {
        total += file.bytes.length;
        if (total > MaxZipBytes) throw new Error(`The files of ${name} take more than ${MaxZipBytes} bytes, more than one zip file here holds`);
        files.push(file);
      }
      if (result.error) faults.push(`${entry.name}: ${result.error}`);
    });
    if (faults.length) files.push({ name: 'errors.txt', bytes: new TextEncoder().encode(faults.join('\r\n') + '\r\n') });
    return new Blob(storedZip(files), { type: 'application/zip' });
  },
  close(calls, { archive }) {
    calls.close(archive);
  },
};

onmessage = async (event) => {
  const { id, op } = event.data;
  try {
    const calls = await ready;
    postMessage({ id, result: await operations[op](calls, event.data) });
  } catch (error) {
    postMessage({ id, error: String(error && error.message ? error.message : error) });
  }
};
