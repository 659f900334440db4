#!/bin/sh
# Draws frame 400 of the target range in a real window under Xvfb and checks that the picture is
# a game frame: sky, floor, a target bot and the interface's text. Exit 77 (skipped) without
# xvfb-run.
#   smoke.sh PAINTBALL PNG_CHECK WORK_DIR
set -eu
paintball=$1
checker=$2
work=$3
if ! command -v xvfb-run >/dev/null 2>&1; then
  echo "xvfb-run is not installed: skipping the render smoke test"
  exit 77
fi
rm -rf "$work"
mkdir -p "$work"
xvfb-run -a -s "-screen 0 1280x720x24" "$paintball" --scene TargetRange --seed 1 --frames 400 \
  --screenshot "$work/frame.png" --data-dir "$work/data"
"$checker" "$work/frame.png"
