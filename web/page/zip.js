// A zip file of stored (uncompressed) entries, as the page hands out an
// archive's files in one download: local headers, the bytes, the central
// directory. Names are written as UTF-8 (flag bit 11). Sizes stay below 4 GiB:
// the viewer holds far less.
'use strict';

const crcTable = (() => {
  const table = new Uint32Array(256);
  for (let n = 0; n < 256; n++) {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    table[n] = c >>> 0;
  }
  return table;
})();

function crc32(bytes) {
  let c = 0xffffffff;
  for (let i = 0; i < bytes.length; i++) c = crcTable[(c ^ bytes[i]) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

// files: [{name, bytes}] -> an array of parts (Uint8Array) making the zip file.
function storedZip(files) {
  const utf8 = new TextEncoder();
  const parts = [], central = [];
  let offset = 0;
  const header = (size, fill) => {
    const bytes = new Uint8Array(size);
    fill(new DataView(bytes.buffer));
    return bytes;
  };
  for (const file of files) {
    const name = utf8.encode(file.name), crc = crc32(file.bytes), size = file.bytes.length;
    const common = (view, at) => {
      view.setUint16(at, 20, true);          // version needed
      view.setUint16(at + 2, 0x0800, true);  // names in UTF-8
      view.setUint16(at + 4, 0, true);       // stored
      view.setUint32(at + 6, 0x00210000, true);  // 1980-01-01 00:00
      view.setUint32(at + 10, crc, true);
      view.setUint32(at + 14, size, true);
      view.setUint32(at + 18, size, true);
      view.setUint16(at + 22, name.length, true);
    };
    parts.push(header(30, (view) => { view.setUint32(0, 0x04034b50, true); common(view, 4); }), name, file.bytes);
    central.push(header(46, (view) => {
      view.setUint32(0, 0x02014b50, true);
      view.setUint16(4, 20, true);  // made by
      common(view, 6);
      view.setUint32(42, offset, true);
    }), name);
    offset += 30 + name.length + size;
  }
  const directorySize = central.reduce((sum, part) => sum + part.length, 0);
  const end = header(22, (view) => {
    view.setUint32(0, 0x06054b50, true);
    view.setUint16(8, files.length, true);
    view.setUint16(10, files.length, true);
    view.setUint32(12, directorySize, true);
    view.setUint32(16, offset, true);
  });
  return parts.concat(central, [end]);
}

if (typeof module !== 'undefined') module.exports = { storedZip, crc32 };
