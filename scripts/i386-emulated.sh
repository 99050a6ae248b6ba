#!/usr/bin/env bash
# Succeeds when 32-bit x86 programs run here through qemu-i386, registered with
# the kernel for them (scripts/setup-i386.sh), which then takes precedence over
# running them natively; fails when they run natively or not at all.
binfmt=/proc/sys/fs/binfmt_misc/qemu-i386
[ -e "$binfmt" ] && grep -qx enabled "$binfmt"
