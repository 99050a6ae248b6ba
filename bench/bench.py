#!/usr/bin/python3
"""Times velmark, seqconv and lbxtool over the benchmark corpus against their floors and peers.

scripts/bench.sh builds the programs and the corpus and then runs this. Every figure is
measured side by side in the same run: the two commands of a pair run one after the other,
in alternating order from pair to pair, and the figure is the median over the pairs. Each
figure is one line with its target and PASS or MISS; a missed target is not an error. A
figure whose pairs disagree (their ratios more than 2x apart) gets as many pairs again, and
if they still disagree it is reported as UNSTABLE, not as a result.
"""
import argparse
import datetime
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

FILLER_FILES = 15000


class MeasureError(Exception):
    pass


def load():
    return "load %.2f" % os.getloadavg()[0]


def report(number, label, figure, target, passed, unstable=False):
    """One figure's line. An unstable figure (its pairs disagree too far) is no result."""
    verdict = "UNSTABLE" if unstable else "PASS" if passed else "MISS"
    print(f"{number:>2}  {label:<56} {figure:<46} {target:<21} {verdict}  ({load()})", flush=True)


def note(number, label, text):
    print(f"{number:>2}  {label:<56} {text}", flush=True)


def run(command, cwd, ok=(0,), timeout=None):
    """Runs a command with its output discarded; returns its wall time in seconds."""
    start = time.perf_counter()
    try:
        done = subprocess.run(command, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                              timeout=timeout)
    except FileNotFoundError as missing:
        raise MeasureError(f"{command[0]} not found") from missing
    elapsed = time.perf_counter() - start
    if done.returncode not in ok:
        message = done.stderr.decode(errors="replace").strip().splitlines()
        raise MeasureError(f"{os.path.basename(command[0])} exited with status {done.returncode}"
                           + (f": {message[-1]}" if message else ""))
    return elapsed


def peak_memory_kib(command, cwd):
    """Peak resident memory of a command in KiB, as /usr/bin/time reports it."""
    with tempfile.NamedTemporaryFile("r") as result:
        run(["/usr/bin/time", "-f", "%M", "-o", result.name] + command, cwd)
        return int(result.read().split()[-1])


def pairs_for(seconds_per_pair, most):
    """Fewer pairs for the slow figures, so the whole run stays within a few minutes."""
    if seconds_per_pair < 4.0:
        return most
    return min(most, 3) if seconds_per_pair < 15.0 else 1


def side_by_side(first, second, most):
    """first and second are (prepare, measure) pairs of callables; measure returns seconds.
    Runs up to `most` pairs, in alternating order, fewer when the first pair is slow.
    Returns the two lists of times."""
    times = ([], [])
    pairs, pair = 1, 0
    while pair < pairs:
        for side in ((0, 1) if pair % 2 == 0 else (1, 0)):
            prepare, measure = (first, second)[side]
            prepare()
            times[side].append(measure())
        if pair == 0:
            pairs = pairs_for(times[0][0] + times[1][0], most)
        pair += 1
    return times


# Pair ratios further apart than this (largest over smallest) make a figure unstable:
# more pairs are run, and if they still disagree the figure is reported as such.
MOST_SPREAD = 2.0


def ratios_of(times):
    return sorted(a / b for a, b in zip(*times))


def ratio_spread(times):
    """How far the pairs' ratios first/second lie apart, largest over smallest. From five
    pairs on, the highest and the lowest are left out, so that one disturbed pair does not
    decide."""
    ratios = ratios_of(times)
    if len(ratios) >= 5:
        ratios = ratios[1:-1]
    return ratios[-1] / ratios[0]


def steady_side_by_side(first, second, most):
    """side_by_side, and as many pairs again when their ratios spread more than MOST_SPREAD.
    Returns the times and whether they still spread that far."""
    times = side_by_side(first, second, most)
    if ratio_spread(times) > MOST_SPREAD:
        more = side_by_side(first, second, max(3, len(times[0])))
        times = (times[0] + more[0], times[1] + more[1])
    return times, ratio_spread(times) > MOST_SPREAD


def pair_range(times):
    """The pairs' ratios as "pairs 0.95x to 1.10x", or "one pair"."""
    ratios = ratios_of(times)
    return f"pairs {ratios[0]:.2f}x to {ratios[-1]:.2f}x" if len(ratios) > 1 else "one pair"


def medians(times):
    """The median of both sides' times and the median of the pairs' ratios first/second."""
    ratios = [a / b for a, b in zip(*times)]
    return statistics.median(times[0]), statistics.median(times[1]), statistics.median(ratios)


def clear_except(folder, keep):
    """Removes everything in folder whose name is not in keep."""
    with os.scandir(folder) as entries:
        for entry in entries:
            if entry.name in keep:
                continue
            if entry.is_dir(follow_symlinks=False):
                shutil.rmtree(entry.path)
            else:
                os.unlink(entry.path)


def remove(path):
    if os.path.isdir(path) and not os.path.islink(path):
        shutil.rmtree(path)
    elif os.path.lexists(path):
        os.unlink(path)


def fresh_folder(path):
    remove(path)
    os.makedirs(path)
    return path


def place(source, folder, name=None):
    """Puts a cached corpus file into a work folder (under its own name or the one given):
    a hard link, or a copy where links fail."""
    target = os.path.join(folder, name or os.path.basename(source))
    try:
        os.link(source, target)
    except OSError:
        shutil.copyfile(source, target)
    return target


def tree_size(folder):
    files = size = 0
    for base, _, names in os.walk(folder):
        for name in names:
            files += 1
            size += os.path.getsize(os.path.join(base, name))
    return files, size


def read_manifest(corpus):
    counts = {}
    with open(os.path.join(corpus, "manifest.txt")) as manifest:
        for line in manifest:
            name, value = line.split()
            counts[name] = int(value)
    return counts


def move_outputs(folder, keep, destination):
    """Moves what a run wrote (everything but keep) into a fresh folder: the copy floor's source."""
    fresh_folder(destination)
    for name in os.listdir(folder):
        if name not in keep:
            os.rename(os.path.join(folder, name), os.path.join(destination, name))


def write_list(path, names):
    with open(path, "w") as listing:
        listing.write("".join(name + "\n" for name in names))
    return path


def ms(seconds):
    return f"{seconds * 1000:.1f} ms"


class Bench:
    def __init__(self, build, corpus, work, pairs):
        self.build, self.corpus, self.work, self.pairs = build, corpus, work, pairs
        self.velmark = os.path.join(build, "velmark")
        self.seqconv = os.path.join(build, "seqconv")
        self.lbxtool = os.path.join(build, "lbxtool")
        self.spawn_each = os.path.join(build, "bench", "spawn_each")
        self.manifest = read_manifest(corpus)
        self.game = os.path.join(corpus, "game")
        self.archives = sorted(name for name in os.listdir(self.game) if name.upper().endswith(".LBX"))
        self.songs = sorted(os.listdir(os.path.join(corpus, "songs")))
        self.sounds = sorted(os.listdir(os.path.join(corpus, "sounds")))
        self.baseline_kib = None
        self.failures = 0

    def folder(self, name):
        return fresh_folder(os.path.join(self.work, name))

    def header(self):
        m = self.manifest
        size = m["archive_bytes"] / 1e6
        print(f"velmark benchmark, {datetime.datetime.now():%Y-%m-%d %H:%M}, {os.cpu_count()} cores, "
              f"load {' '.join('%.2f' % v for v in os.getloadavg())}, {self.pairs} pairs per figure")
        print(f"corpus: {m['archives']} archives, {size:.1f} MB: {m['pictures']:,} pictures with "
              f"{m['frames']:,} frames, {m['tiles']:,} tiles, {m['tables']} tables, {m['sounds']} sounds, "
              f"{m['songs']} songs", flush=True)

    def guarded(self, number, label, measurement):
        try:
            measurement()
        except (MeasureError, subprocess.SubprocessError, OSError) as failure:
            self.failures += 1
            note(number, label, f"not measured: {failure}")

    # 1 and 8: extraction against cp -r of exactly the files it writes.
    def batch(self):
        label = "velmark batch vs cp -r of its files"
        folder = self.folder("batch")
        archives = [name for name in self.archives if name.upper() != "MUSIC.LBX"]
        for name in archives:
            shutil.copyfile(os.path.join(self.game, name), os.path.join(folder, name))
        keep = set(archives)
        run([self.velmark], folder)
        reference = os.path.join(self.work, "batch-files")
        move_outputs(folder, keep, reference)
        files, size = tree_size(reference)
        m = self.manifest
        expected = m["frames"] + m["tiles"] + 1 + m["tables"] + m["sound_outputs"]
        if files != expected:
            note(1, label, f"note: velmark wrote {files:,} files, the corpus asks for {expected:,}")
        os.sync()
        copy = os.path.join(self.work, "batch-copy")
        times, unstable = steady_side_by_side(
            (lambda: clear_except(folder, keep), lambda: run([self.velmark], folder)),
            (lambda: remove(copy), lambda: run(["cp", "-r", reference, copy], self.work)),
            self.pairs)
        velmark_time, copy_time, ratio = medians(times)
        report(1, f"velmark batch, {len(archives)} archives ({files:,} files, {size / 1e6:.0f} MB) vs cp -r",
               f"{velmark_time:.2f} s vs {copy_time:.2f} s = {ratio:.2f}x ({pair_range(times)})", "target <= 1.10x",
               ratio <= 1.1, unstable)
        remove(copy)
        remove(folder)

    # 1: the batch's peak memory does not grow with the number of archives: the same
    # archives once and each of them twice (under a second name) in one folder.
    def batch_memory(self):
        archives = [name for name in self.archives if name.upper() != "MUSIC.LBX"]
        peaks = []
        for copies in (1, 2):
            folder = self.folder("batch-memory")
            for name in archives:
                place(os.path.join(self.game, name), folder)
                if copies == 2:
                    place(os.path.join(self.game, name), folder, "COPY" + name)
            peaks.append(peak_memory_kib([self.velmark], folder))
            remove(folder)
        once, twice = peaks
        report(1, f"velmark batch peak memory, {2 * len(archives)} vs {len(archives)} archives",
               f"{twice / 1024:.1f} MiB vs {once / 1024:.1f} MiB", "target flat (+2 MiB)", twice <= once + 2048)

    # 3: a batch whose music archive comes last, when the folder already holds every other
    # archive's files, against the music archive alone in an empty folder, per song. Each
    # song's MIDI file is written by its converter and then renamed, which keeps the time
    # it was written: the span from the first song's file to the last one's, over the songs
    # between them, is the time per song within either run, whatever the run did before.
    def music_last(self):
        label = "music last in a batch vs alone, per song"
        batch = self.folder("music-last")
        for name in self.archives:
            place(os.path.join(self.game, name), batch,
                  "ZZMUSIC.LBX" if name.upper() == "MUSIC.LBX" else None)
        batch_keep = set(os.listdir(batch))
        alone = self.folder("music-alone")
        place(os.path.join(self.game, "MUSIC.LBX"), alone, "ZZMUSIC.LBX")

        def per_song(folder, command):
            run(command, folder)
            stamps = sorted(entry.stat().st_mtime_ns for entry in os.scandir(folder)
                            if entry.name.startswith("ZZMUSIC_") and entry.name.endswith(".mid"))
            if len(stamps) < 2:
                raise MeasureError(f"{len(stamps)} songs converted")
            return (stamps[-1] - stamps[0]) / 1e9 / (len(stamps) - 1)

        times, unstable = steady_side_by_side(
            (lambda: clear_except(batch, batch_keep), lambda: per_song(batch, [self.velmark])),
            (lambda: clear_except(alone, {"ZZMUSIC.LBX"}), lambda: per_song(alone, [self.velmark, "ZZMUSIC.LBX"])),
            self.pairs)
        batch_time, alone_time, ratio = medians(times)
        report(3, label, f"{ms(batch_time)} vs {ms(alone_time)} = {ratio:.2f}x ({pair_range(times)})",
               "target <= 1.10x", ratio <= 1.1, unstable)
        remove(batch)
        remove(alone)

    def lbxtool_extract(self):
        label = "lbxtool extract -j 2 vs cp -r of its files"
        if not (os.path.isfile(self.lbxtool) and os.access(self.lbxtool, os.X_OK)):
            note(8, label, "lbxtool: not built")
            return
        folder = self.folder("lbxtool")
        for name in self.archives:
            place(os.path.join(self.game, name), folder)
        output = os.path.join(self.work, "lbxtool-files")
        command = [self.lbxtool, "extract"] + self.archives + ["-o", output, "-j", "2"]
        remove(output)
        run(command, folder)
        files, size = tree_size(output)
        self.manifest_size(folder, output)
        os.sync()
        copy = os.path.join(self.work, "lbxtool-copy")
        tool_time, copy_time, ratio = medians(side_by_side(
            (lambda: remove(output), lambda: run(command, folder)),
            (lambda: remove(copy), lambda: run(["cp", "-r", output, copy], self.work)),
            self.pairs))
        report(8, f"lbxtool extract -j 2, {len(self.archives)} archives ({files:,} files, {size / 1e6:.0f} MB) vs cp -r",
               f"{tool_time:.2f} s vs {copy_time:.2f} s = {ratio:.2f}x", "target < 0.60x", ratio < 0.6)
        # The views: --gif --sheet against the plain extract, both on two threads.
        views = command + ["--gif", "--sheet"]
        views_time, plain_time, ratio = medians(side_by_side(
            (lambda: remove(output), lambda: run(views, folder)),
            (lambda: remove(output), lambda: run(command, folder)),
            self.pairs))
        report(8, "lbxtool extract -j 2 --gif --sheet vs the plain extract",
               f"{views_time:.2f} s vs {plain_time:.2f} s = {ratio:.2f}x", "target <= 1.50x", ratio <= 1.5)
        for path in (copy, output, folder):
            remove(path)

    # 8: lbxtool extract on one thread against velmark's batch over the same archives
    # (the music archive aside, as in the batch): the same files, plus the manifests.
    def lbxtool_one_thread(self):
        label = "lbxtool extract -j 1 vs velmark batch"
        if not (os.path.isfile(self.lbxtool) and os.access(self.lbxtool, os.X_OK)):
            note(8, label, "lbxtool: not built")
            return
        archives = [name for name in self.archives if name.upper() != "MUSIC.LBX"]
        batch, tool = self.folder("one-thread-batch"), self.folder("one-thread-lbxtool")
        for name in archives:
            place(os.path.join(self.game, name), batch)
            place(os.path.join(self.game, name), tool)
        keep = set(archives)
        output = os.path.join(self.work, "one-thread-files")
        command = [self.lbxtool, "extract"] + archives + ["-o", output, "-j", "1"]
        # Both write into a folder emptied of their files, not made anew: a new
        # folder costs the file system more to fill (about 0.1 s of system time for
        # these 14,000 files here), which is not either program's work.
        os.makedirs(output, exist_ok=True)
        times, unstable = steady_side_by_side(
            (lambda: clear_except(output, set()), lambda: run(command, tool)),
            (lambda: clear_except(batch, keep), lambda: run([self.velmark], batch)),
            self.pairs)
        tool_time, batch_time, ratio = medians(times)
        report(8, f"lbxtool extract -j 1 vs velmark batch, {len(archives)} archives",
               f"{tool_time:.2f} s vs {batch_time:.2f} s = {ratio:.2f}x ({pair_range(times)})", "target <= 1.10x",
               ratio <= 1.1, unstable)
        for path in (output, batch, tool):
            remove(path)

    # 8: the manifests extract writes for pack, against the archives, songs aside
    # (a song converted to MIDI keeps its bytes in the manifest, which is its purpose).
    def manifest_size(self, archives_folder, output):
        import json
        import struct
        manifests = archives = songs = 0
        for name in self.archives:
            with open(os.path.join(archives_folder, name), "rb") as archive:
                head = archive.read()
            archives += len(head)
            # The entries' sizes from the archive's directory: a count at 0, offsets from 8.
            count = struct.unpack_from("<H", head, 0)[0]
            offsets = struct.unpack_from(f"<{count + 1}I", head, 8)
            path = os.path.join(output, name + ".json")
            manifests += os.path.getsize(path)
            with open(path, encoding="utf-8") as text:
                document = json.load(text)
            # Version 3 names an entry's kind only where its tag does not tell it; songs
            # are the entries tagged ".xmi" (those kept as XMI say "song-xmi").
            for index, entry in enumerate(document["entries"]):
                tag = entry.get("tag", document.get("tag"))
                exempt = f"{os.path.splitext(name)[0]}_{index:03d}{tag}" in ("MUSIC_062.xmi", "MUSIC_078.xmi")
                kind = entry.get("kind", "song" if tag == ".xmi" and not exempt and not document.get("raw") else "")
                if kind == "song":
                    manifests -= len(entry.get("bytes", ""))
                    songs += offsets[index + 1] - offsets[index]
        archives -= songs
        share = manifests / archives if archives else 0.0
        report(8, f"manifests vs archives, songs aside ({manifests / 1e6:.2f} MB vs {archives / 1e6:.1f} MB)",
               f"{100 * share:.1f}%", "target < 2%", share < 0.02)

    # 9: songs rendered as audio by lbxtool extract --audio (converting them first)
    # against the fluidsynth command rendering the same MIDI files with the same sound
    # font to the same format, one process per song.
    def song_audio(self):
        font = "/usr/share/sounds/sf2/TimGM6mb.sf2"
        folder = self.folder("audio")
        place(os.path.join(self.game, "MUSIC.LBX"), folder)
        output = os.path.join(folder, "out")
        command = [self.lbxtool, "extract", "MUSIC.LBX", "-o", output, "-j", "2", "--audio", "--soundfont", font]
        run(command, folder)
        midis = sorted(name for name in os.listdir(output) if name.endswith(".mid"))
        peer = self.folder("audio-peer")
        for name in midis:
            place(os.path.join(output, name), peer)
        song_list = write_list(os.path.join(self.work, "midis.txt"), midis)
        fluidsynth = [self.spawn_each, song_list, "fluidsynth", "-ni", "-q", "-T", "oga", "-r", "44100",
                      "-F", "{stem}.oga", font, "{}"]
        times, unstable = steady_side_by_side(
            (lambda: remove(output), lambda: run(command, folder)),
            (lambda: clear_except(peer, set(midis)), lambda: run(fluidsynth, peer)),
            self.pairs)
        tool_time, peer_time, ratio = medians(times)
        report(9, f"lbxtool extract --audio -j 2 vs fluidsynth -F per song ({len(midis)})",
               f"{tool_time:.2f} s vs {peer_time:.2f} s = {ratio:.2f}x ({pair_range(times)})", "target <= 1.00x",
               ratio <= 1.0, unstable)
        remove(folder)
        remove(peer)

    def song_folder(self, name, fillers):
        folder = self.folder(name)
        for song in self.songs:
            place(os.path.join(self.corpus, "songs", song), folder)
        self.add_fillers(folder, fillers)
        return folder

    @staticmethod
    def add_fillers(folder, count):
        """Other files in the folder, as a batch run over a whole game leaves them."""
        for number in range(count):
            open(os.path.join(folder, f"OTHER_{number:05d}.bmp"), "wb").close()

    def converter_runs(self, folder, converter):
        song_list = write_list(os.path.join(self.work, "songs.txt"), self.songs)
        if converter == "seqconv":
            command = [self.spawn_each, song_list, self.seqconv, "{}"]
        else:
            command = [self.spawn_each, song_list, "wildmidi", "-x", "{stem}.mid", "{}"]
        return lambda: run(command, folder)

    # 2: the converter against its peer, one process per song.
    def converter(self):
        folder = self.song_folder("songs", 0)
        keep = set(os.listdir(folder))
        seqconv, wildmidi = self.converter_runs(folder, "seqconv"), self.converter_runs(folder, "wildmidi")
        clear = lambda: clear_except(folder, keep)
        times, unstable = steady_side_by_side((clear, seqconv), (clear, wildmidi), self.pairs)
        seqconv_time, wildmidi_time, ratio = medians(times)
        count = len(self.songs)
        report(2, f"seqconv vs wildmidi -x, one process per song ({count})",
               f"{ms(seqconv_time / count)} vs {ms(wildmidi_time / count)} = {ratio:.2f}x ({pair_range(times)})",
               "target <= 0.50x", ratio <= 0.5, unstable)
        remove(folder)

    # 3: what the user waits for with the music archive in a folder that a batch has
    # filled, against the same run in an empty folder; the same for lbxtool's extract
    # into a folder of other files.
    def full_folder(self, number, label, command, output=None):
        """command(folder) gives the run; output, when given, is the folder the files go
        to (the fillers go there), otherwise the archive's own folder."""
        folders = []
        for name, fillers in (("full", FILLER_FILES), ("empty", 0)):
            folder = self.folder(f"{number}-{name}")
            place(os.path.join(self.game, "MUSIC.LBX"), folder)
            target = os.path.join(folder, output) if output else folder
            os.makedirs(target, exist_ok=True)
            self.add_fillers(target, fillers)
            folders.append((folder, target, set(os.listdir(target))))
        (full, full_target, full_keep), (empty, empty_target, empty_keep) = folders
        times, unstable = steady_side_by_side(
            (lambda: clear_except(full_target, full_keep), lambda: run(command(full), full)),
            (lambda: clear_except(empty_target, empty_keep), lambda: run(command(empty), empty)),
            self.pairs)
        full_time, empty_time, ratio = medians(times)
        count = len(self.songs)
        report(number, f"{label}, {FILLER_FILES:,} other files vs none ({count} songs)",
               f"{ms(full_time / count)} vs {ms(empty_time / count)} per song = {ratio:.2f}x ({pair_range(times)})",
               "target <= 1.10x", ratio <= 1.1, unstable)
        remove(full)
        remove(empty)

    def velmark_full_folder(self):
        self.full_folder(3, "velmark MUSIC.LBX", lambda folder: [self.velmark, "MUSIC.LBX"])

    def lbxtool_full_folder(self):
        if not (os.path.isfile(self.lbxtool) and os.access(self.lbxtool, os.X_OK)):
            note(8, "lbxtool extract -o, full folder", "lbxtool: not built")
            return
        self.full_folder(8, "lbxtool extract MUSIC.LBX -o", lambda folder: [self.lbxtool, "extract", "MUSIC.LBX", "-o", "out"],
                         "out")

    # 3: what velmark adds to each song beyond the converter's own time.
    def music_overhead(self, number, fillers):
        music = self.folder("music")
        place(os.path.join(self.game, "MUSIC.LBX"), music)
        self.add_fillers(music, fillers)
        music_keep = set(os.listdir(music))
        songs = self.song_folder("music-songs", fillers)
        songs_keep = set(os.listdir(songs))
        velmark = lambda: run([self.velmark, "MUSIC.LBX"], music)
        seqconv = self.converter_runs(songs, "seqconv")
        clear_music = lambda: clear_except(music, music_keep)
        clear_songs = lambda: clear_except(songs, songs_keep)
        times = side_by_side((clear_music, velmark), (clear_songs, seqconv), self.pairs)
        count = len(self.songs)
        differences = [(v - s) / count for v, s in zip(*times)]
        per_song = statistics.median(differences)
        # A small difference of two large times: show how far the pairs spread (load, noise).
        spread = (f"pairs {ms(min(differences))} to {ms(max(differences))}" if len(differences) > 1
                  else "one pair")
        where = "empty folder" if fillers == 0 else f"{fillers:,} other files"
        report(number, f"music overhead per song, {where} ({count} songs)",
               f"{ms(per_song)} ({spread}; velmark {ms(statistics.median(times[0]) / count)}, seqconv "
               f"{ms(statistics.median(times[1]) / count)})", "target < 2 ms", per_song < 0.002)
        remove(music)
        remove(songs)

    # 4: a song of many long overlapping notes, and four times as many.
    def many_notes(self):
        folder = self.folder("notes")
        for name in os.listdir(os.path.join(self.corpus, "notes")):
            place(os.path.join(self.corpus, "notes", name), folder)
        convert = lambda name, timeout=None: run([self.seqconv, name], folder, ok=(0, 255), timeout=timeout)
        small, large = "NOTES_040000.xmi", "NOTES_160000.xmi"
        first = convert(small)
        if first < 1.0:
            large_time, small_time, ratio = medians(side_by_side(
                (lambda: None, lambda: convert(large, 60)), (lambda: None, lambda: convert(small)), self.pairs))
            report(4, "seqconv, 40,000-note song", f"{small_time:.3f} s", "target < 0.1 s", small_time < 0.1)
            report(4, "seqconv, 4x the notes: 160,000 vs 40,000", f"{large_time:.3f} s vs {small_time:.3f} s = {ratio:.2f}x",
                   "target <= 5x", ratio <= 5.0)
            remove(folder)
            return
        # Too slow to repeat: one run each, the large song stopped after a minute.
        report(4, "seqconv, 40,000-note song (one run)", f"{first:.2f} s", "target < 0.1 s", False)
        limit = 60.0
        try:
            large_time = convert(large, limit)
            report(4, "seqconv, 4x the notes: 160,000 vs 40,000 (one run)",
                   f"{large_time:.2f} s vs {first:.2f} s = {large_time / first:.2f}x", "target <= 5x",
                   large_time / first <= 5.0)
        except subprocess.TimeoutExpired:
            quarter = convert("NOTES_010000.xmi")
            report(4, "seqconv, 4x the notes: 160,000 vs 40,000 (one run)",
                   f"> {limit:.0f} s, stopped: > {limit / first:.1f}x (10k to 40k: {first / quarter:.1f}x)",
                   "target <= 5x", False)
        remove(folder)

    # 5: the raw copy of a huge entry: memory against a small one, time against cp.
    def raw_copy(self):
        folder = self.folder("raw")
        huge = place(os.path.join(self.corpus, "huge", "HUGE.LBX"), folder)
        huge_peak = peak_memory_kib([self.velmark, "HUGE.LBX", "/raw"], folder)
        small_peak = self.baseline_peak_kib()
        entry_bytes = os.path.getsize(os.path.join(folder, "HUGE_000.zun"))
        report(5, f"raw copy peak memory, {entry_bytes / 2**30:.1f} GiB vs 1 MiB entry",
               f"{huge_peak / 1024:.1f} MiB vs {small_peak / 1024:.1f} MiB", "target flat (+2 MiB)",
               huge_peak <= small_peak + 2048)
        output, copy = os.path.join(folder, "HUGE_000.zun"), os.path.join(folder, "copy.bin")
        remove(output)

        # The page cache is in the same state before either side: both run on a warm cache.
        # Both sides' last outputs are removed (so each writes into as much free memory as
        # the other) and everything written is flushed (so neither pays for the other's
        # write-back), and the archive is read once, so both read it from memory. Dropping
        # the caches before each run instead would time the disk, which the whole machine
        # shares, and slow every other program on it for a while.
        def settled():
            remove(output)
            remove(copy)
            os.sync()
            with open(huge, "rb") as source:
                while source.read(1 << 24):
                    pass

        times, unstable = steady_side_by_side(
            (settled, lambda: run([self.velmark, "HUGE.LBX", "/raw"], folder)),
            (settled, lambda: run(["cp", huge, copy], folder)),
            self.pairs)
        velmark_time, copy_time, ratio = medians(times)
        report(5, f"raw copy time, {entry_bytes / 2**30:.1f} GiB entry vs cp, warm cache",
               f"{velmark_time:.2f} s vs {copy_time:.2f} s = {ratio:.2f}x ({pair_range(times)})", "target <= 1.20x",
               ratio <= 1.2, unstable)
        remove(folder)

    def baseline_peak_kib(self):
        """velmark's peak memory for the raw copy of a 1 MiB entry: what it takes doing almost nothing."""
        if self.baseline_kib is None:
            folder = self.folder("small")
            place(os.path.join(self.corpus, "small", "SMALL.LBX"), folder)
            self.baseline_kib = peak_memory_kib([self.velmark, "SMALL.LBX", "/raw"], folder)
            remove(folder)
        return self.baseline_kib

    # 6: the sound archive against sox, one process per sound.
    def sounds_split(self):
        archive = self.folder("sound")
        place(os.path.join(self.game, "SOUNDFX.LBX"), archive)
        vocs = self.folder("sound-vocs")
        for name in self.sounds:
            place(os.path.join(self.corpus, "sounds", name), vocs)
        voc_list = write_list(os.path.join(self.work, "sounds.txt"), self.sounds)
        keep_archive, keep_vocs = {"SOUNDFX.LBX"}, set(self.sounds)
        velmark = lambda: run([self.velmark, "SOUNDFX.LBX"], archive)
        sox = lambda: run([self.spawn_each, voc_list, "sox", "{}", "{stem}.wav"], vocs)
        velmark_time, sox_time, ratio = medians(side_by_side(
            (lambda: clear_except(archive, keep_archive), velmark), (lambda: clear_except(vocs, keep_vocs), sox),
            self.pairs))
        report(6, f"VOC split, sound archive vs sox per file ({len(self.sounds)} sounds)",
               f"{velmark_time:.2f} s vs {sox_time:.2f} s = {ratio:.2f}x", "target <= 1.00x", ratio <= 1.0)
        remove(archive)
        remove(vocs)

    # 7: the memory a very large picture takes against its BMP file.
    def giant_picture(self):
        folder = self.folder("giant")
        place(os.path.join(self.corpus, "giant", "GIANT.LBX"), folder)
        peak = peak_memory_kib([self.velmark, "GIANT.LBX"], folder) * 1024
        bitmap = os.path.getsize(os.path.join(folder, "GIANT_000_000.bmp"))
        base = self.baseline_peak_kib() * 1024
        report(7, "peak memory, one 6000 x 6000 picture vs its BMP file",
               f"{peak / 2**20:.0f} MiB = {peak / bitmap:.2f}x of {bitmap / 2**20:.0f} MiB",
               f"target <= 1.5x + {base / 2**20:.0f} MiB", peak <= 1.5 * bitmap + base)
        remove(folder)

    def all(self):
        self.header()
        self.guarded(1, "velmark batch", self.batch)
        self.guarded(1, "velmark batch memory", self.batch_memory)
        self.guarded(2, "seqconv vs wildmidi", self.converter)
        self.guarded(3, "music overhead, empty folder", lambda: self.music_overhead(3, 0))
        self.guarded(3, "velmark, full folder", self.velmark_full_folder)
        self.guarded(3, "music last in a batch", self.music_last)
        self.guarded(4, "seqconv, many notes", self.many_notes)
        self.guarded(5, "raw copy", self.raw_copy)
        self.guarded(6, "VOC split", self.sounds_split)
        self.guarded(7, "giant picture", self.giant_picture)
        self.guarded(8, "lbxtool", self.lbxtool_extract)
        self.guarded(8, "lbxtool, one thread", self.lbxtool_one_thread)
        self.guarded(8, "lbxtool, full folder", self.lbxtool_full_folder)
        self.guarded(9, "songs as audio", self.song_audio)
        print(f"cores {os.cpu_count()}, load at the end {' '.join('%.2f' % v for v in os.getloadavg())}")
        return 1 if self.failures else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", required=True, help="build folder holding velmark and seqconv")
    parser.add_argument("--corpus", required=True, help="folder written by make_corpus")
    parser.add_argument("--work", required=True, help="scratch folder, emptied first")
    parser.add_argument("--pairs", type=int, default=5, help="measured pairs per figure")
    parser.add_argument("--only", type=int, action="append", help="run only these figures (1-9)")
    arguments = parser.parse_args()
    bench = Bench(arguments.build, arguments.corpus, fresh_folder(arguments.work), arguments.pairs)
    if arguments.only:
        bench.header()
        steps = {1: lambda: (bench.batch(), bench.batch_memory()), 2: bench.converter,
                 3: lambda: (bench.music_overhead(3, 0), bench.velmark_full_folder(), bench.music_last()),
                 4: bench.many_notes, 5: bench.raw_copy, 6: bench.sounds_split, 7: bench.giant_picture,
                 8: lambda: (bench.lbxtool_extract(), bench.lbxtool_one_thread(), bench.lbxtool_full_folder()),
                 9: bench.song_audio}
        for number in arguments.only:
            bench.guarded(number, f"figure {number}", steps[number])
        status = 1 if bench.failures else 0
    else:
        status = bench.all()
    remove(arguments.work)
    sys.exit(status)


if __name__ == "__main__":
    main()
