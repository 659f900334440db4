#!/usr/bin/env bash
# The man page and --help name the same options and subcommands: every option of `paintball
# --help`, `paintball simulate --help` and `paintball replay --help` has an entry in its section of
# the page, and every entry of the page is an option or subcommand that --help shows.
#   man_page.sh PAINTBALL MAN_PAGE
set -euo pipefail
paintball=$1
page=$2
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# The long options of a help text's "Options:" section, one a line, sorted.
help_options() { sed -n '/^Options:/,/^$/p' | grep -oE '^  (-h,)?--[a-z-]+' | sed 's/^  \(-h,\)\?//' | sort -u; }
# The entries of the page's section (.SH or .SS heading) whose heading starts with $1: on each
# line after .TP or .TQ, its long options, or the word it names when it has none (a subcommand).
page_entries() {
  awk -v want="$1" '
    /^\.S[HS] / { heading = $0; sub(/^\.S[HS] /, "", heading); inside = index(heading, want) == 1; next }
    inside && /^\.T[PQ]/ { item = 1; next }
    inside && item { item = 0; print }' "$page" |
    sed 's/\\-/-/g' | while read -r line; do
      if [[ "$line" == *--* ]]; then grep -oE -- '--[a-z-]+' <<<"$line"; else awk '{ print $2 }' <<<"$line"; fi
    done | sort -u
}

compare() {  # compare WHAT HELP_LIST PAGE_LIST
  local what=$1
  while read -r o; do [ -n "$o" ] && fail "$what: $o is in --help but not in the man page"; done < <(comm -23 <(echo "$2") <(echo "$3"))
  while read -r o; do [ -n "$o" ] && fail "$what: $o is in the man page but not in --help"; done < <(comm -13 <(echo "$2") <(echo "$3"))
  return 0
}

main_help=$("$paintball" --help)
sim_help=$("$paintball" simulate --help)
replay_help=$("$paintball" replay --help)
compare "paintball" "$(echo "$main_help" | help_options)" "$(page_entries OPTIONS)"
compare "paintball simulate" "$(echo "$sim_help" | help_options)" "$(page_entries 'simulate options')"
compare "paintball replay" "$(echo "$replay_help" | help_options)" "$(page_entries 'replay options')"
compare "subcommands" "$(echo "$main_help" | sed -n '/^Subcommands:/,/^$/p' | grep -oE '^  [a-z]+' | sed 's/ //g' | sort -u)" \
  "$(page_entries COMMANDS)"
[ -n "$(echo "$main_help" | help_options)" ] || fail "no options read from --help"

if [ "$failures" -ne 0 ]; then
  echo "$failures difference(s) between --help and $page"
  exit 1
fi
echo "the man page names every option and subcommand of --help"
