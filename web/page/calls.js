// The module's C calls (web/api/Viewer.cpp) as JavaScript functions, for the
// page's worker and for the node test. Each returns its answer or throws an
// Error carrying velmark's message.
'use strict';

function viewerCalls(module) {
  const utf8 = new TextEncoder();
  const text = new TextDecoder();

  // The answer of the last call, read in place: valid until the next call, so
  // whatever is kept of it is copied out once (slice) by its reader.
  function result() {
    const at = module._vm_result();
    return module.HEAPU8.subarray(at, at + module._vm_result_size());
  }
  function check(ok) {
    if (!ok) throw new Error(text.decode(result()));
  }
  function cString(value) {
    const bytes = utf8.encode(value);
    const at = module._malloc(bytes.length + 1);
    module.HEAPU8.set(bytes, at);
    module.HEAPU8[at + bytes.length] = 0;
    return at;
  }
  // A package: a JSON part, then bytes the JSON part describes.
  function unpack() {
    const bytes = result();
    const length = bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (bytes[3] << 24);
    return { head: JSON.parse(text.decode(bytes.subarray(4, 4 + length))), body: bytes.subarray(4 + length) };
  }

  return {
    // Opens an archive (its name and an ArrayBuffer or Uint8Array of its bytes): its number.
    open(name, buffer) {
      const bytes = new Uint8Array(buffer);
      const at = module._malloc(bytes.length || 1);
      if (!at) throw new Error('Not enough memory for an archive of ' + bytes.length + ' bytes');
      module.HEAPU8.set(bytes, at);
      const namePointer = cString(name);
      try {
        const archive = module._vm_open(namePointer, at, bytes.length);
        check(archive);
        return archive;
      } finally {
        module._free(namePointer);
      }
    },
    close(archive) {
      module._vm_close(archive);
    },
    // Every entry: {offset, size, listed, kind, name, error, files: [[name, format, role, piece]]}.
    list(archive) {
      check(module._vm_list(archive));
      return JSON.parse(text.decode(result()));
    },
    // The entry's files as velmark writes them: {files: [{name, bytes}], error}.
    export(archive, index) {
      check(module._vm_export(archive, index));
      const { head, body } = unpack();
      let at = 0;
      const files = head.files.map(([name, size]) => {
        const bytes = body.slice(at, at + size);
        at += size;
        return { name, bytes };
      });
      return { files, error: head.error };
    },
    // A picture's frames: {width, height, frames, colors, ownPalette, firstColor,
    // colorCount, rgba: [Uint8ClampedArray per frame]}.
    frames(archive, index) {
      check(module._vm_frames(archive, index));
      const { head, body } = unpack();
      const size = head.width * head.height * 4;
      head.rgba = [];
      for (let i = 0; i < head.frames; i++) head.rgba.push(new Uint8ClampedArray(body.slice(i * size, (i + 1) * size).buffer));
      return head;
    },
  };
}

if (typeof module !== 'undefined') module.exports = { viewerCalls };
