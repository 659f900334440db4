#!/usr/bin/env bash
# A match played in a window under Xvfb, with frames of their real, uneven length and keys, held
# actions and clicks from a UI script: its recording plays again exactly as recorded.
#   replay_window.sh PAINTBALL_DESKTOP PAINTBALL SCRIPT WORK_DIR      (exit 77: no xvfb-run)
set -uo pipefail
desktop=$1 paintball=$2 script=$3 work=$4
command -v xvfb-run >/dev/null || { echo "xvfb-run is missing: skipped"; exit 77; }
rm -rf "$work" && mkdir -p "$work"
if ! SDL_AUDIODRIVER=dummy timeout 600 xvfb-run -a -s "-screen 0 1280x720x24" "$desktop" --real-frames --seed 5 \
    --scene gameScene --data-dir "$work" --script "$script" >"$work/run.log" 2>&1; then
  echo "FAIL: the script did not pass in the window"; cat "$work/run.log"; exit 1
fi
shopt -s nullglob
files=("$work"/replays/*.pbreplay)
[ ${#files[@]} -eq 1 ] || { echo "FAIL: ${#files[@]} recordings, expected 1"; exit 1; }
"$paintball" replay --verify "${files[0]}" --data-dir "$work" || { echo "FAIL: the recording does not verify"; exit 1; }
