# Fails when compiled MS-DOS code holds an instruction of the floating-point
# coprocessor: a 386 without a 387 cannot run it, and an emulator computes it
# in double precision, not in the extended precision the tick scaling needs.
# Usage: check-no-float.sh OBJDUMP OBJECT ...
objdump=$1
shift
found=$("$objdump" -d -m i8086 "$@" | grep -E '^ +[0-9a-f]+:.*[[:space:]]f(ld|st|add|sub|mul|div|ild|ist|com|ucom|chs|abs|sqrt|init|nstcw|ldcw|xch|rndint|scale)[a-z]*[[:space:]]' || true)
if [ -n "$found" ]; then
  echo "Coprocessor instructions in the MS-DOS code:" >&2
  echo "$found" | head -n 20 >&2
  exit 1
fi
