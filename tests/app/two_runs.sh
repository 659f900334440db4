#!/usr/bin/env bash
# Two `paintball simulate` matches started together on one data folder, 20 rounds: the save file
# ends each round with the coins it had plus the coins of both matches, none lost.
#   two_runs.sh PAINTBALL WORK_DIR
set -uo pipefail
paintball=$(realpath "$1")
work=$2
rm -rf "$work"
mkdir -p "$work"
data="$work/data"

field() {  # FILE KEY: the whole number after "KEY": in FILE
  grep -o "\"$2\": *-\?[0-9]*" "$1" | grep -o -- '-\?[0-9]*$'
}

"$paintball" simulate --mode ffa --seed 1 --data-dir "$data" >/dev/null || exit 1
for round in $(seq 20); do
  before=$(field "$data/SaveFile.json" UserCoins)
  "$paintball" simulate --mode ffa --seed $((round * 2)) --json --data-dir "$data" >"$work/a.json" 2>"$work/a.err" &
  a=$!
  "$paintball" simulate --mode ffa --seed $((round * 2 + 1)) --json --data-dir "$data" >"$work/b.json" 2>"$work/b.err" &
  b=$!
  wait "$a" || { echo "FAIL: round $round: the first run failed"; cat "$work/a.err"; exit 1; }
  wait "$b" || { echo "FAIL: round $round: the second run failed"; cat "$work/b.err"; exit 1; }
  won=$(($(field "$work/a.json" coins) + $(field "$work/b.json" coins)))
  after=$(field "$data/SaveFile.json" UserCoins)
  if [ "$after" -ne $((before + won)) ]; then
    echo "FAIL: round $round: $before coins and $won won, but $after saved"
    exit 1
  fi
done
echo "20 rounds of two runs at once on one data folder: every coin kept ($after in the end)"
