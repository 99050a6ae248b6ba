#!/usr/bin/env bash
# Runs SEQCONV.EXE, the converter built for MS-DOS (dos/), under DOSBox and
# compares each case with the Linux build: the files written, the standard
# output (DOS ends its lines with "\r\n"), the standard error and the exit
# status. All cases run in one DOSBox session, from one batch file; DOSRUN.EXE
# (tests/dos/dosrun.cpp) catches each case's streams and status in files, and
# a timeout ends the session should a program hang.
#   scripts/test-dos.sh [LINUX-BUILD]
#     LINUX-BUILD: a build folder of this tree (default: build) configured with
#     the tests; the programs needed are built in it first when out of date
#     (seqconv, make_samples, dos_songs, SEQCONV.EXE, DOSRUN.EXE).
#   scripts/test-dos.sh --speed LINUX-BUILD SONG-FOLDER
#     times the conversion of every *.xmi of the folder by SEQCONV.EXE under
#     DOSBox against the Linux build's seqconv (scripts/bench.sh), one line.
# Exits with 1 when a case fails, 2 when the cases cannot run.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
speed=false
if [ "${1:-}" = --speed ]; then
  speed=true
  shift
fi
linux="$(cd "${1:-$root/build}" && pwd)"

command -v dosbox >/dev/null || { echo "dosbox is missing: bash scripts/setup.sh test"; exit 2; }
targets=(seqconv seqconv_dos dosrun)
$speed || targets+=(make_samples dos_songs)
if ! cmake --build "$linux" -j2 --target "${targets[@]}" >"$linux/test-dos-build.log" 2>&1; then
  tail -n 20 "$linux/test-dos-build.log"
  echo "The DOS programs do not build in $linux (SEQCONV_DOS on, and g++ with -m16?)"
  exit 2
fi
seqconv="$linux/seqconv"
exe="$linux/dos/SEQCONV.EXE"
runner="$linux/dos/DOSRUN.EXE"

work="$linux/dos-test"
rm -rf "$work"
mkdir -p "$work/dos" "$work/linux"

# One DOSBox session, without display or sound, with the folder as drive C:,
# running RUN.BAT (through CALL: a batch started otherwise never returns).
run_dosbox() {
  local limit=$1
  cat >"$work/dosbox.conf" <<'EOF'
[sdl]
output=surface
[cpu]
core=auto
cycles=max
[mixer]
nosound=true
[speaker]
pcspeaker=false
tandy=off
[sblaster]
sbtype=none
[gus]
gus=false
[midi]
mpu401=none
mididevice=none
EOF
  SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout -k 5 "$limit" \
    dosbox -conf "$work/dosbox.conf" -c "mount c \"$work/dos\"" -c "c:" -c "call RUN.BAT" -c "exit" \
    >"$work/dosbox.log" 2>&1
}

if $speed; then
  songs="$(cd "$2" && pwd)"
  cp "$exe" "$work/dos/SEQCONV.EXE"
  printf '@ECHO OFF\r\n' >"$work/dos/RUN.BAT"
  count=0
  for song in "$songs"/*.xmi "$songs"/*.XMI; do
    [ -f "$song" ] || continue
    name=$(basename "$song")
    cp "$song" "$work/dos/${name^^}"
    cp "$song" "$work/linux/$name"
    printf 'SEQCONV %s /Q >NUL\r\n' "${name^^}" >>"$work/dos/RUN.BAT"
    count=$((count + 1))
  done
  : >"$work/dos/EMPTY.BAT"
  printf '@ECHO OFF\r\n' >"$work/dos/EMPTY.BAT"
  # The session's own start and end, timed on an empty batch, are taken off.
  mv "$work/dos/RUN.BAT" "$work/dos/SONGS.BAT"
  mv "$work/dos/EMPTY.BAT" "$work/dos/RUN.BAT"
  t0=$(date +%s.%N)
  run_dosbox 120
  t1=$(date +%s.%N)
  mv "$work/dos/SONGS.BAT" "$work/dos/RUN.BAT"
  run_dosbox 600
  t2=$(date +%s.%N)
  (cd "$work/linux" && for song in *.xmi *.XMI; do [ -f "$song" ] && "$seqconv" "$song" /Q >/dev/null; done) || true
  t3=$(date +%s.%N)
  python3 - "$count" "$t0" "$t1" "$t2" "$t3" <<'EOF'
import sys
count, t0, t1, t2, t3 = int(sys.argv[1]), *map(float, sys.argv[2:])
dos = max(t2 - t1 - (t1 - t0), 0.001)
native = max(t3 - t2, 0.001)
print(f"SEQCONV.EXE under DOSBox: {count} songs in {dos:.2f} s ({dos / count * 1000:.1f} ms a song), "
      f"the Linux build {native:.2f} s: {dos / native:.0f}x (the emulator's speed, not a target)")
EOF
  exit 0
fi

# The inputs: the benchmark corpus's songs, songs of 1,500 and 10,000 notes
# sounding at once (tests/dos/dos_songs.cpp), and the sample set's songs
# (the entries of MUSIC.LBX, behind their 16-byte entry header).
inputs="$work/inputs"
"$linux/tests/dos/dos_songs" "$inputs" 1500 10000
mkdir -p "$work/samples" && (cd "$work" && "$linux/make_samples" samples >/dev/null)
python3 - "$work/samples/MUSIC.LBX" "$inputs" <<'EOF'
import struct, sys
data = open(sys.argv[1], "rb").read()
count = struct.unpack_from("<H", data, 0)[0]
offsets = struct.unpack_from(f"<{count + 1}I", data, 8)
for i in range(count):
    entry = data[offsets[i] + 16:offsets[i + 1]]
    if b"XMIDTIMB" in entry:
        open(f"{sys.argv[2]}/MUS_{i:03d}.XMI", "wb").write(entry)
EOF

cp "$exe" "$work/dos/SEQCONV.EXE"
cp "$runner" "$work/dos/DOSRUN.EXE"
printf '@ECHO OFF\r\n' >"$work/dos/RUN.BAT"
ids=()
declare -A kinds arguments

# add_case ID KIND "ARGUMENTS" FILE...: a case run in a folder of its own that
# holds the files. KIND says what is compared:
#   same   files, standard output and error, status: all as on Linux
#   folded the same, but names compared without regard to case: DOS keeps
#          them upper case, so the search reports TEMP.XMI for Temp.xmi
#   cut    DOS passes at most 126 characters of command line: the option
#          behind that is lost, so DOS converts (255) where Linux refuses (1)
#   memory the note queue's memory runs out on DOS (its 64 KiB data segment):
#          the converter's own message and status 1, where Linux converts
#   direct started by COMMAND.COM itself, as velmark starts it, without the
#          runner: the status (IF ERRORLEVEL) and the files, names folded
add_case() {
  local id=$1 kind=$2 args=$3
  shift 3
  mkdir -p "$work/dos/$id" "$work/linux/$id"
  for file in "$@"; do
    cp "$file" "$work/linux/$id/"
    cp "$file" "$work/dos/$id/$(basename "${file^^}")"
  done
  ids+=("$id")
  kinds[$id]=$kind
  arguments[$id]=$args
  if [ "$kind" = direct ]; then
    printf 'CD \\%s\r\n\\SEQCONV.exe %s >NUL\r\nIF ERRORLEVEL 255 ECHO status 255 >%s.ST\r\n' "$id" "$args" "$id" \
      >>"$work/dos/RUN.BAT"  # the redirection is made even where IF fails: one line, one file
  else
    printf 'CD \\%s\r\n\\DOSRUN.EXE %s \\SEQCONV.EXE %s\r\n' "$id" "$id" "$args" >>"$work/dos/RUN.BAT"
  fi
}

n=0
for song in "$inputs"/SONG_*.XMI "$inputs"/MUS_*.XMI; do
  n=$((n + 1))
  add_case "$(printf 'S%03d' $n)" same "$(basename "$song")" "$song"
done
add_case N1500 same "N01500.XMI" "$inputs/N01500.XMI"
add_case N10000 memory "N10000.XMI /Q" "$inputs/N10000.XMI"
# Velmark's own command line, on a name the search finds in another case.
mkdir -p "$work/temp" && cp "$inputs/SONG_000.XMI" "$work/temp/Temp.xmi"
add_case TEMP folded "Temp.xmi" "$work/temp/Temp.xmi"
add_case VELMARK direct "Temp.xmi" "$work/temp/Temp.xmi"
add_case WILD same "*.XMI /Q" "$inputs"/SONG_00?.XMI "$inputs"/MUS_*.XMI
add_case WILDQ same "S?NG_01*" "$inputs"/SONG_01?.XMI
add_case NAMED same "SONG_003.XMI OUT /L2" "$inputs/SONG_003.XMI"
add_case NOEXT same "SONG_004 OUT.MID /Q" "$inputs/SONG_004.XMI"
add_case LOOP same "MUS_001.XMI /L3" "$inputs"/MUS_001.XMI
add_case FOLDER same "SUB/SONG_00?.XMI /Q"  # found in SUB, written here
for side in dos linux; do
  mkdir -p "$work/$side/FOLDER/SUB" && cp "$inputs"/SONG_00[12].XMI "$work/$side/FOLDER/SUB/"
done
add_case NOARGS same ""
add_case BADOPT same "SONG_000.XMI /X" "$inputs/SONG_000.XMI"
add_case MISSING same "NOPE.XMI" "$inputs/SONG_000.XMI"
head -c 300 "$inputs/SONG_000.XMI" >"$work/DAMAGED.XMI"
add_case DAMAGED same "DAMAGED.XMI" "$work/DAMAGED.XMI"
printf 'no song in here' >"$work/NOMARK.XMI"
add_case NOMARK same "NOMARK.XMI" "$work/NOMARK.XMI"
add_case SELF same "SONG_000.XMI SONG_000.XMI" "$inputs/SONG_000.XMI"
long="SONG_000.XMI$(printf ' /Q%.0s' {1..40}) /X"
add_case LONG cut "$long" "$inputs/SONG_000.XMI"

# DOS first (in the background), Linux beside it.
dos_start=$SECONDS
dos_status=0
run_dosbox 600 &
dos_job=$!
for id in "${ids[@]}"; do
  read -ra words <<<"${arguments[$id]}"
  set +e
  (cd "$work/linux/$id" && "$seqconv" "${words[@]}" >"$id.OUT" 2>"$id.ERR")
  echo $? >"$work/linux/$id/$id.ST"
  set -e
done
wait "$dos_job" || dos_status=$?
dos_time=$((SECONDS - dos_start))
if [ "$dos_status" != 0 ]; then
  echo "DOSBox did not finish the cases (status $dos_status; 124: timed out); its log:"
  tail -n 20 "$work/dosbox.log"
fi

# The comparison, in one process: each case as its kind says (see add_case).
for id in "${ids[@]}"; do echo "$id ${kinds[$id]} ${arguments[$id]:0:40}"; done >"$work/cases.txt"
failed=$(python3 - "$work" <<'EOF'
import os, sys
work = sys.argv[1]

def read(path):
    with open(path, "rb") as f:
        return f.read()

def outputs(folder, case, folded):  # the files the case left, but the runner's
    skip = {case + ".OUT", case + ".ERR", case + ".ST"}
    return {(name.upper() if folded else name): read(os.path.join(folder, name))
            for name in os.listdir(folder) if name not in skip and os.path.isfile(os.path.join(folder, name))}

failed = 0
for line in open(os.path.join(work, "cases.txt")):
    case, kind, arguments = (line.rstrip("\n").split(" ", 2) + [""])[:3]
    d, l = os.path.join(work, "dos", case), os.path.join(work, "linux", case)
    why = ""
    if not os.path.exists(os.path.join(d, case + ".ST")):
        why = "no status: the case did not run or did not end"
    else:
        dos_st = (read(os.path.join(d, case + ".ST")).decode().split() or [""])[-1]
        linux_st = read(os.path.join(l, case + ".ST")).decode().strip()
        # A stream as Linux writes it: from DOS with "\n" for its "\r\n"; upper case where asked.
        def text(side, folder, suffix):
            data = read(os.path.join(folder, case + suffix))
            if side == "dos":
                data = data.replace(b"\r\n", b"\n")
            return data.upper() if kind == "folded" else data
        if kind in ("same", "folded"):
            if dos_st != linux_st:
                why = f"status {dos_st}, on Linux {linux_st}"
            elif outputs(d, case, kind == "folded") != outputs(l, case, kind == "folded"):
                why = "the files written differ"
            elif text("dos", d, ".OUT") != text("linux", l, ".OUT"):
                why = "the standard output differs"
            elif text("dos", d, ".ERR") != text("linux", l, ".ERR"):
                why = "the standard error differs"
            elif kind == "folded" and not os.path.exists(os.path.join(d, "TEMP.MID")):
                why = "no TEMP.MID"
        elif kind == "direct":
            if dos_st != "255":
                why = f"status {dos_st}, not 255"
            elif outputs(d, case, True) != outputs(l, case, True) or not os.path.exists(os.path.join(d, "TEMP.MID")):
                why = "the files written differ, or no TEMP.MID"
        elif kind == "cut":
            if (dos_st, linux_st) != ("255", "1"):
                why = f"status {dos_st}, on Linux {linux_st}: not 255 and 1"
            elif read(os.path.join(d, "SONG_000.MID")) != read(os.path.join(work, "linux", "S001", "SONG_000.MID")):
                why = "SONG_000.MID differs"
        elif kind == "memory":
            if dos_st != "1":
                why = f"status {dos_st}, not 1"
            elif b"no memory for queue-entry available!" not in read(os.path.join(d, case + ".ERR")):
                why = "no message of the converter's own"
            elif linux_st != "255":
                why = f"the Linux build fails: status {linux_st}"
    if why:
        failed += 1
        print(f"FAIL {case} ({arguments}): {why}; see {d} and {l}", file=sys.stderr)
print(failed)
EOF
)
size=$(stat -c %s "$exe")
echo "DOS cases: $((${#ids[@]} - failed)) of ${#ids[@]} passed under DOSBox in ${dos_time} s" \
  "(SEQCONV.EXE $size bytes); ${SECONDS} s in all"
[ "$failed" = 0 ] && [ "$dos_status" = 0 ]
