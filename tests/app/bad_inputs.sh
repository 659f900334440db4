#!/usr/bin/env bash
# The executable against what a new user or an attacker may hand it: malformed command lines,
# malformed arena files, unfit environments, save files that are not files, and signals. Each case
# either exits 2 with a message naming what is wrong (1 for a run whose progress cannot be saved),
# or plays on; none may crash or hang.
#   bad_inputs.sh PAINTBALL WORK_DIR
set -uo pipefail
paintball=$(realpath "$1")
work=$2
rm -rf "$work"
mkdir -p "$work"
# Arenas of its own are played below: their caches stay in the work folder.
export XDG_CACHE_HOME="$work/cache"
failures=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# expect STATUS FRAGMENT -- COMMAND...: runs the command (at most 20 s), checks the exit status
# and that stderr holds FRAGMENT (empty: anything). A crash (status >= 128) always fails.
expect() {
  local status=$1 fragment=$2
  shift 3
  local err rc
  err=$(timeout 20 "$@" 2>&1 >/dev/null)
  rc=$?
  if [ "$rc" -eq 124 ]; then
    fail "hung: $*"
  elif [ "$rc" -ne "$status" ]; then
    fail "exit $rc, expected $status: $*"$'\n'"$err"
  elif [ -n "$fragment" ] && [[ "$err" != *"$fragment"* ]]; then
    fail "no '$fragment' in the message of: $*"$'\n'"$err"
  fi
}

data="$work/data"

# --- Command lines --------------------------------------------------------------------------
while IFS='|' read -r status fragment args; do
  [ -z "$status" ] && continue
  eval "set -- $args"
  expect "$status" "$fragment" -- "$paintball" "$@"
done <<EOF
2|--seed: expected a whole number from 0 to 18446744073709551615, got '18446744073709551616'|--headless --seed 18446744073709551616
2|--frames: expected a whole number from 1 to 1000000000, got '18446744073709551616'|--headless --frames 18446744073709551616
2|--frames: expected a whole number from 1 to 1000000000, got 'abc'|--headless --frames abc
2|--frames: expected a whole number|--headless --frames -1
2|--width: expected a whole number from 320 to 16384|--width 99999999999999999999999
2|--data-dir: expected a text, got an empty one|--headless --data-dir ''
2|--data-dir: expected a text, got an empty one|simulate --mode ffa --data-dir ''
2|--scene|--headless --scene ''
2|--mode is required|simulate
2|--weapon: expected a whole number from 0 to 3, got '9'|simulate --mode ffa --weapon 9
2|--mode: war9 not in|simulate --mode war9
2|no-such-option|--no-such-option
2|--script|--headless --script $work/no-such-script.txt
0||--headless --frames 5 --seed 18446744073709551615 --data-dir $data
0||simulate --mode war --weapon 3 --seed 0 --data-dir $data
EOF

# --- Replay files ---------------------------------------------------------------------------
replays="$work/replays" && mkdir -p "$replays"
printf 'not a replay at all' >"$replays/text.pbreplay"
head -c 20000000 /dev/zero >"$replays/huge.pbreplay"
mkdir -p "$replays/folder.pbreplay"
expect 0 "" -- "$paintball" simulate --mode ffa --seed 4 --data-dir "$data" --record "$replays/ffa.pbreplay"
head -c 300 "$replays/ffa.pbreplay" >"$replays/cut.pbreplay"
expect 0 "" -- "$paintball" replay --verify "$replays/ffa.pbreplay" --data-dir "$data"
expect 2 "cannot read the replay" -- "$paintball" replay --verify "$replays/none.pbreplay" --data-dir "$data"
expect 2 "not a replay" -- "$paintball" replay --verify "$replays/text.pbreplay" --data-dir "$data"
expect 2 "cannot read the replay" -- "$paintball" replay --verify "$replays/huge.pbreplay" --data-dir "$data"
expect 2 "cannot read the replay" -- "$paintball" replay --verify "$replays/folder.pbreplay" --data-dir "$data"
expect 2 "cut short" -- "$paintball" replay --verify "$replays/cut.pbreplay" --data-dir "$data"
expect 2 "required" -- "$paintball" replay --verify

# --- Environment ----------------------------------------------------------------------------
expect 2 "PAINTBALL_SAVE_KEY is not valid UTF-8 text" -- \
  env PAINTBALL_SAVE_KEY=$'Pa1ntB4\xff' "$paintball" --headless --frames 5 --data-dir "$data"
expect 2 "PAINTBALL_SAVE_KEY has 5 characters; it must have exactly 8" -- \
  env PAINTBALL_SAVE_KEY=short "$paintball" --headless --frames 5 --data-dir "$data"
expect 0 "" -- env PAINTBALL_SAVE_KEY=$'P\xc3\xa41ntB4l' "$paintball" --headless --frames 5 --data-dir "$data/key"
mkdir -p "$work/cwd"
expect 0 "neither XDG_DATA_HOME nor HOME is set" -- \
  env -C "$work/cwd" -u HOME -u XDG_DATA_HOME "$paintball" --headless --frames 5
[ -f "$work/cwd/paintball-arena/SaveFile.json" ] || fail "no save in ./paintball-arena without HOME"
mkdir -p "$work/ro" && touch "$work/ro/paintball.log" && chmod 0444 "$work/ro/paintball.log"
if [ "$(id -u)" -ne 0 ]; then  # root writes anywhere
  chmod 0555 "$work/ro"
  expect 0 "Log file: cannot" -- "$paintball" --headless --frames 5 --data-dir "$work/ro"
  chmod 0755 "$work/ro"
fi

# An unusable temporary folder: a batch or sweep says so and plays its matches in another.
touch "$work/not-a-folder"
for tmp in /nonexistent "$work/not-a-folder"; do
  expect 0 "TMPDIR ($tmp) cannot hold the matches' folders" -- \
    env TMPDIR="$tmp" "$paintball" simulate --mode ffa --matches 2 --seed 1 --data-dir "$data"
  expect 0 "TMPDIR ($tmp) cannot hold the matches' folders" -- \
    env TMPDIR="$tmp" "$paintball" simulate --sweep 1 --mode ffa --arena paint_yard --difficulty Easy --data-dir "$data"
done

# No display: saying so is the first line on the terminal; the sound and window libraries' own
# lines go to the log file.
err=$(env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 20 "$paintball" --frames 5 \
  --data-dir "$work/nodisplay" 2>&1 >/dev/null)
[[ "$err" == "paintball: cannot open a window (no display found"* ]] ||
  fail "with no display, the first line is not the message about it:"$'\n'"$err"

# --- Save files that are not files ----------------------------------------------------------
mkdir -p "$work/fifo" && mkfifo "$work/fifo/SaveFile.json"
expect 0 "is not a regular file" -- "$paintball" --headless --frames 5 --data-dir "$work/fifo"
mkdir -p "$work/folder/SaveFile.json/inside"
expect 0 "is a folder, not a file" -- "$paintball" --headless --frames 5 --data-dir "$work/folder"
# A save that fails as the process ends loses the match's coins: status 1, naming the file and
# the step.
touch "$work/not-a-folder"
expect 1 "the progress was not saved: $work/not-a-folder/SaveFile.json: cannot create folder $work/not-a-folder" -- \
  "$paintball" simulate --mode ffa --seed 2 --data-dir "$work/not-a-folder"
expect 1 "the progress was not saved: $work/not-a-folder/SaveFile.json: cannot create folder" -- \
  "$paintball" simulate --mode ffa --seed 2 --matches 2 --data-dir "$work/not-a-folder"

# --- Arena files ----------------------------------------------------------------------------
points() {  # N copies of $1, comma separated
  local out="" i
  for ((i = 0; i < $2; i++)); do out+="${out:+,}$1"; done
  printf '%s' "$out"
}
arena() {  # FLOOR BOXES SPAWNS ROAMING
  printf '{"name": "T", "floor": %s, "boxes": [%s], "spawn_points": [%s], "roaming_points": [%s]}' "$@"
}
floor='{"size": [40, 40], "tag": "walls"}'
box='{"name": "Crate", "tag": "walls", "center": [5, 1, 5], "size": [2, 2, 2]}'
spawns=$(points '{"position": [-10, 0, -10], "yaw": 90}' 10)
roam=$(points '[8, 0, 8]' 10)
many_boxes=$(points "$box" 1100)
while IFS='|' read -r status fragment text; do
  [ -z "$status" ] && continue
  mkdir -p "$work/assets/arenas"
  printf '%s' "$text" >"$work/assets/arenas/paint_yard.json"
  expect "$status" "$fragment" -- env PAINTBALL_ASSETS="$work/assets" \
    "$paintball" simulate --mode ffa --seed 1 --data-dir "$data"
done <<EOF
0||$(arena "$floor" "$box" "$spawns" "$roam")
0||$(arena "$floor" "" "$spawns" "$roam")
2|paint_yard.json: not valid JSON|
2|paint_yard.json: not valid JSON|{"name": "T", "floor": {"size": [1e400, 40]
2|paint_yard.json: floor: missing|{"name": "T"}
2|floor.size[0]: expected a number within|$(arena '{"size": [1e39, 40], "tag": "walls"}' "$box" "$spawns" "$roam")
2|floor.size: each side must be at most 500|$(arena '{"size": [4000, 40], "tag": "walls"}' "$box" "$spawns" "$roam")
2|floor.size: both sides must be above 0|$(arena '{"size": [0, 40], "tag": "walls"}' "$box" "$spawns" "$roam")
2|boxes[0].center[1]: expected a number within|$(arena "$floor" '{"name": "B", "tag": "walls", "center": [0, 1e39, 0], "size": [1, 1, 1]}' "$spawns" "$roam")
2|boxes[0].center: lies more than 250 from the centre|$(arena "$floor" '{"name": "B", "tag": "walls", "center": [0, 0, 9000], "size": [1, 1, 1]}' "$spawns" "$roam")
2|boxes[0].size: every side must be above 0|$(arena "$floor" '{"name": "B", "tag": "walls", "center": [0, 0, 0], "size": [1, -1, 1]}' "$spawns" "$roam")
2|boxes: 1100 boxes, more than the 1024|$(arena "$floor" "$many_boxes" "$spawns" "$roam")
2|boxes[0].name: expected a text|$(arena "$floor" '{"name": 7, "tag": "walls", "center": [0, 0, 0], "size": [1, 1, 1]}' "$spawns" "$roam")
2|spawn_points: expected a list of at least 10|$(arena "$floor" "$box" "$(points '{"position": [0, 0, 0]}' 3)" "$roam")
2|spawn_points[0].position: outside the floor|$(arena "$floor" "$box" "$(points '{"position": [0, 0, 90]}' 10)" "$roam")
2|spawn_points[0].yaw: expected a number|$(arena "$floor" "$box" "$(points '{"position": [0, 0, 0], "yaw": "east"}' 10)" "$roam")
2|roaming_points[0]: expected 3 numbers|$(arena "$floor" "$box" "$spawns" "$(points '[1, 0]' 10)")
2|roaming_points: expected a list of at least 10|$(arena "$floor" "$box" "$spawns" '{}')
EOF

# --- Signals --------------------------------------------------------------------------------
# A run with no end stops within a second of SIGTERM or SIGINT, leaving a valid save behind.
for sig in TERM INT; do
  "$paintball" --headless --scene gameScene --data-dir "$work/sig$sig" >/dev/null 2>&1 &
  pid=$!
  sleep 1
  kill -"$sig" "$pid"
  for _ in $(seq 10); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$pid" 2>/dev/null; then
    fail "SIG$sig did not end the run within a second"
    kill -KILL "$pid"
  fi
  wait "$pid" 2>/dev/null
  grep -q '"hashedSaveData"' "$work/sig$sig/SaveFile.json" || fail "no valid save after SIG$sig"
done

if [ "$failures" -ne 0 ]; then
  echo "$failures case(s) failed"
  exit 1
fi
echo "every bad input was refused with status 2 and a message, or played on"
