#!/usr/bin/env bash
# Tests of what `cmake --install` puts in place, on an install of the build folder
# into a temporary root.
#   install_test.sh CHECK CMAKE BUILD-FOLDER SOURCE-FOLDER VERSION VELMARK MAKE_SAMPLES
# CHECK is InstalledProgramsMatchTheBuild or ManPagesRenderWithoutWarnings;
# VELMARK and MAKE_SAMPLES are the build folder's programs.
set -euo pipefail
check=$1 cmake=$2 build=$3 source=$4 version=$5 velmark=$6 make_samples=$7
work=$(mktemp -d "${TMPDIR:-/tmp}/velmark-install.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

root="$work/root"
"$cmake" --install "$build" --prefix "$root" >"$work/install.log" 2>&1 || {
  cat "$work/install.log"
  fail "cmake --install $build failed"
}
pages=(velmark seqconv lbxtool)

# The layout; the installed velmark, reached directly and through a link in another
# folder, extracts the sample set (songs included) exactly as the build's velmark.
# PATH leads first to a seqconv that fails, so it passes only with the seqconv
# beside it in bin/.
InstalledProgramsMatchTheBuild() {
  local file side
  for file in bin/velmark bin/seqconv bin/lbxtool share/doc/velmark/README.md share/doc/velmark/LICENSE \
    "${pages[@]/%/.1.gz}"; do
    [[ $file == *.1.gz ]] && file="share/man/man1/$file"
    [ -f "$root/$file" ] || fail "$file is not installed"
  done
  for file in velmark seqconv lbxtool; do
    [ -x "$root/bin/$file" ] || fail "bin/$file is not executable"
  done
  cmp -s "$source/LICENSE" "$root/share/doc/velmark/LICENSE" || fail "the installed licence differs from LICENSE"
  local said
  said=$("$root/bin/lbxtool" --version)
  [ "$said" = "lbxtool $version" ] || fail "lbxtool --version says '$said', not 'lbxtool $version'"

  mkdir "$work/decoy" "$work/links"
  printf '#!/bin/sh\necho "the seqconv on PATH was run" >&2\nexit 1\n' >"$work/decoy/seqconv"
  chmod +x "$work/decoy/seqconv"
  ln -s "$root/bin/velmark" "$work/links/velmark"
  for side in build installed linked; do
    mkdir "$work/$side"
    "$make_samples" "$work/$side" >/dev/null
  done
  (cd "$work/build" && "$velmark" >/dev/null)
  (cd "$work/installed" && PATH="$work/decoy:/usr/bin:/bin" "$root/bin/velmark" >/dev/null) ||
    fail "the installed velmark failed on the sample set"
  (cd "$work/linked" && PATH="$work/decoy:/usr/bin:/bin" "$work/links/velmark" >/dev/null) ||
    fail "the installed velmark, run through a link, failed on the sample set"
  compgen -G "$work/installed/*.mid" >/dev/null || fail "no song was converted"
  diff -r "$work/build" "$work/installed" || fail "the installed velmark's files differ from the build's"
  diff -r "$work/build" "$work/linked" || fail "the linked velmark's files differ from the build's"
}

# groff -ww renders every page without a warning, as kept in the source tree and as
# installed (the version filled in); every page has the sections a reader looks
# for; man finds the installed pages; and lbxtool's page covers every option that
# `lbxtool COMMAND --help` lists.
ManPagesRenderWithoutWarnings() {
  local page text warnings section
  for page in "${pages[@]}"; do
    warnings=$(groff -ww -z -man "$source/man/$page.1" 2>&1) || fail "groff failed on man/$page.1"
    [ -z "$warnings" ] || fail "groff warns on man/$page.1:"$'\n'"$warnings"
    text=$(gzip -dc "$root/share/man/man1/$page.1.gz")
    warnings=$(groff -ww -z -man <<<"$text" 2>&1) || fail "groff failed on the installed $page.1"
    [ -z "$warnings" ] || fail "groff warns on the installed $page.1:"$'\n'"$warnings"
    grep -q "^\.TH ${page^^} 1 [0-9-]* \"velmark $version\"" <<<"$text" ||
      fail "the installed $page.1 does not show the version $version"
    for section in NAME SYNOPSIS DESCRIPTION OPTIONS FILES "EXIT STATUS" EXAMPLES "SEE ALSO"; do
      grep -qx "\.SH $section" <<<"$text" || fail "$page.1 has no section $section"
    done
    warnings=$(MANWIDTH=80 man --warnings -M "$root/share/man" "$page" 2>&1 >"$work/$page.txt") ||
      fail "man $page failed: $warnings"
    [ -z "$warnings" ] || fail "man warns on $page:"$'\n'"$warnings"
    grep -q "velmark $version" "$work/$page.txt" || fail "man $page does not show the version"
  done

  # The page as plain text, without hyphenation or line breaks inside an option.
  groff -man -Tascii -rHY=0 -rLL=300n -P-cbou "$source/man/lbxtool.1" >"$work/lbxtool.txt" 2>/dev/null
  local commands command option missing=""
  commands=$("$root/bin/lbxtool" --help | sed -n '/^commands:/,/^$/s/^  \([a-z]*\) .*/\1/p')
  [ -n "$commands" ] || fail "lbxtool --help lists no commands"
  for command in $commands; do
    grep -q "lbxtool $command" "$work/lbxtool.txt" || missing+=" $command"
    # Options: the first column of the lines that begin with "  -".
    for option in $("$root/bin/lbxtool" "$command" --help | sed -n 's/^  \(-.*\)/\1/p' | sed 's/   .*//' |
      grep -oE -- '--?[A-Za-z][A-Za-z-]*'); do
      grep -qF -- "$option" "$work/lbxtool.txt" || missing+=" $command $option"
    done
  done
  [ -z "$missing" ] || fail "lbxtool.1 does not describe:$missing"
}

"$check"
echo "$check: passed"
