#!/usr/bin/env bash
# Makes this machine run 32-bit x86 Linux programs, which wine32 and the 32-bit
# test build are. Most x86-64 kernels run them natively and nothing is done;
# where the kernel refuses them, they run under user-mode emulation: Debian's
# qemu-user-static, registered with the kernel for i386 executables (the
# package registers every foreign architecture but this one, which x86-64
# hosts normally run themselves). Needs root for the registration; safe to run
# again. Called by scripts/setup.sh for its windows group.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"

# The probe: a static 32-bit program with no C library that exits with 42,
# built with the compiler at hand (gcc -m32 needs no 32-bit libraries for it).
work=$(mktemp -d "${TMPDIR:-/tmp}/velmark-i386-XXXXXX")
trap 'rm -rf "$work"' EXIT
cat >"$work/probe.c" <<'C'
void _start(void) { __asm__ volatile("movl $1, %eax\n movl $42, %ebx\n int $0x80"); }
C
gcc -m32 -static -nostdlib -fno-pie -no-pie -o "$work/probe" "$work/probe.c"
runs() {
  local status=0
  "$work/probe" 2>/dev/null || status=$?
  [ "$status" -eq 42 ]
}

if runs; then
  if bash "$(dirname "$0")/i386-emulated.sh"; then
    echo "32-bit programs run here, under emulation (qemu-i386, registered before)."
  else
    echo "32-bit programs run here natively: nothing to do."
  fi
  exit 0
fi

echo "This kernel refuses 32-bit programs: registering qemu-i386 for them."
sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo
dpkg-query -W -f='${Status}' qemu-user-static 2>/dev/null | grep -q 'install ok installed' ||
  bash "$here/setup.sh" qemu-user-static
interpreter=/usr/bin/qemu-i386-static
binfmt=/proc/sys/fs/binfmt_misc
if [ ! -e "$binfmt/register" ]; then
  echo "Mounting binfmt_misc on $binfmt."
  $sudo mount -t binfmt_misc binfmt_misc "$binfmt"
fi
if [ -e "$binfmt/qemu-i386" ]; then
  # Registered before but switched off, or for another interpreter: taken out and made anew.
  echo "Replacing the earlier qemu-i386 entry: $(tr '\n' ' ' <"$binfmt/qemu-i386")"
  echo -1 | $sudo tee "$binfmt/qemu-i386" >/dev/null
fi
# The i386 ELF header (class 32-bit, little-endian, an executable or a shared
# object, machine 3) and the mask Debian's binfmt-support uses for it. F opens the
# interpreter now, so it also serves containers and chroots.
magic='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
mask='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
echo ":qemu-i386:M::$magic:$mask:$interpreter:F" | $sudo tee "$binfmt/register" >/dev/null
if runs; then
  echo "Registered $interpreter for 32-bit programs; they now run under emulation."
else
  echo "32-bit programs still do not run after registering $interpreter." >&2
  exit 1
fi
