// Songs played in the page: a Standard MIDI file read into timed notes and
// played by a small synthesizer of our own on Web Audio (an oscillator per
// note, its shape and envelope by the program's instrument family, noise for
// the drum channel). Not the sound of a General MIDI sound font, but every
// note in its place and time; the MIDI file itself is what velmark writes.
'use strict';

// The notes of a MIDI file: {notes: [{time, length, channel, key, velocity, program}], duration}
// in seconds; tempo changes followed. Throws on a file that is not MIDI.
function readMidi(bytes) {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const text = (at) => String.fromCharCode(...bytes.subarray(at, at + 4));
  if (bytes.length < 14 || text(0) !== 'MThd') throw new Error('Not a MIDI file');
  const tracks = view.getUint16(10), division = view.getUint16(12);
  if (division & 0x8000) throw new Error('MIDI time in frames is not played here');
  const events = [];  // {tick, order, kind, ...}
  let at = 8 + view.getUint32(4), order = 0;
  for (let t = 0; t < tracks && at + 8 <= bytes.length; t++) {
    if (text(at) !== 'MTrk') break;
    const end = Math.min(bytes.length, at + 8 + view.getUint32(at + 4));
    at += 8;
    let tick = 0, status = 0;
    const number = () => {
      let value = 0;
      for (let i = 0; i < 4 && at < end; i++) {
        const b = bytes[at++];
        value = value * 128 + (b & 0x7f);
        if (!(b & 0x80)) break;
      }
      return value;
    };
    while (at < end) {
      tick += number();
      if (at >= end) break;
      if (bytes[at] & 0x80) status = bytes[at++];
      const high = status & 0xf0, channel = status & 0x0f;
      if (status === 0xff) {
        const type = bytes[at++], length = number();
        if (type === 0x51 && length === 3) events.push({ tick, order: order++, kind: 'tempo', value: (bytes[at] << 16) | (bytes[at + 1] << 8) | bytes[at + 2] });
        events.push({ tick, order: order++, kind: 'any' });
        at += length;
        if (type === 0x2f) break;  // the end of the track: what follows is not played
      } else if (status === 0xf0 || status === 0xf7) {
        at += number();
        events.push({ tick, order: order++, kind: 'any' });
      } else {
        const a = bytes[at++], b = high === 0xc0 || high === 0xd0 ? 0 : bytes[at++];
        if (high === 0x90 && b > 0) events.push({ tick, order: order++, kind: 'on', channel, key: a, velocity: b });
        else if (high === 0x80 || high === 0x90) events.push({ tick, order: order++, kind: 'off', channel, key: a });
        else if (high === 0xc0) events.push({ tick, order: order++, kind: 'program', channel, value: a });
        else events.push({ tick, order: order++, kind: 'any' });
      }
    }
    at = end;
  }
  events.sort((x, y) => x.tick - y.tick || x.order - y.order);
  let tempo = 500000, lastTick = 0, seconds = 0;
  const programs = new Array(16).fill(0), sounding = new Map(), notes = [];
  for (const event of events) {
    seconds += ((event.tick - lastTick) * tempo) / (division * 1e6);
    lastTick = event.tick;
    const slot = event.channel * 128 + event.key;
    if (event.kind === 'tempo') tempo = event.value;
    else if (event.kind === 'program') programs[event.channel] = event.value;
    else if (event.kind === 'on') {
      if (sounding.has(slot)) sounding.get(slot).length = seconds - sounding.get(slot).time;
      const note = { time: seconds, length: 0, channel: event.channel, key: event.key, velocity: event.velocity, program: programs[event.channel] };
      sounding.set(slot, note);
      notes.push(note);
    } else if (event.kind === 'off' && sounding.has(slot)) {
      sounding.get(slot).length = seconds - sounding.get(slot).time;
      sounding.delete(slot);
    }
  }
  for (const note of sounding.values()) note.length = seconds - note.time;
  return { notes, duration: seconds };
}

// Plays the notes from now on; stop() ends the song at once. Notes are given
// to Web Audio a second ahead of their time, so a long song costs no more.
function playSong(context, song, onEnd) {
  const output = context.createGain();
  output.gain.value = 0.25;
  output.connect(context.destination);
  const start = context.currentTime + 0.1;
  let next = 0, stopped = false;
  const noise = context.createBuffer(1, context.sampleRate / 4, context.sampleRate);
  const samples = noise.getChannelData(0);
  for (let i = 0; i < samples.length; i++) samples[i] = Math.random() * 2 - 1;
  const shapes = ['triangle', 'square', 'sawtooth', 'sine'];
  function sound(note) {
    const when = start + note.time, length = Math.max(note.length, 0.05);
    const gain = context.createGain();
    const level = (note.velocity / 127) * 0.3;
    gain.gain.setValueAtTime(0, when);
    gain.gain.linearRampToValueAtTime(level, when + 0.01);
    let source;
    if (note.channel === 9) {
      source = context.createBufferSource();
      source.buffer = noise;
      gain.gain.exponentialRampToValueAtTime(0.001, when + 0.15);
      source.start(when);
      source.stop(when + 0.2);
    } else {
      source = context.createOscillator();
      source.type = shapes[(note.program >> 3) % shapes.length];
      source.frequency.value = 440 * Math.pow(2, (note.key - 69) / 12);
      gain.gain.setValueAtTime(level, when + length);
      gain.gain.linearRampToValueAtTime(0, when + length + 0.05);
      source.start(when);
      source.stop(when + length + 0.06);
    }
    source.connect(gain).connect(output);
  }
  const timer = setInterval(schedule, 250);
  function schedule() {
    const horizon = context.currentTime - start + 1;
    while (next < song.notes.length && song.notes[next].time < horizon) sound(song.notes[next++]);
    if (context.currentTime - start > song.duration) stop();
  }
  function stop() {
    if (stopped) return;
    stopped = true;
    clearInterval(timer);
    output.disconnect();
    if (onEnd) onEnd();
  }
  schedule();
  return { stop };
}

if (typeof module !== 'undefined') module.exports = { readMidi };
