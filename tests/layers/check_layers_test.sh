#!/usr/bin/env bash
# The layer check on small trees: a tree that keeps to its layers passes; each way of breaking
# them fails, naming the file and line and what runs against the order.
#   check_layers_test.sh CHECK_LAYERS WORK_DIR
set -uo pipefail
check=$(realpath "$1")
work=$2
failures=0

# A tree of three layers: game over a sibling pair (lib, extra) over base, and one file of
# lib's that still sits in base's folder.
make_tree() {
  rm -rf "$work"
  mkdir -p "$work/cmake" "$work/game" "$work/lib" "$work/extra" "$work/base"
  printf 'game\nlib extra\nbase\nfiles lib: base/Late.h\n' >"$work/cmake/layers.txt"
  printf '#pragma once\n' >"$work/base/Base.h"
  printf '#pragma once\n#include "lib/Lib.h"\n' >"$work/base/Late.h"
  printf '#pragma once\n#include "base/Base.h"\n' >"$work/lib/Lib.h"
  printf '#pragma once\n#include <vector>\n#include "Extra2.h"\n' >"$work/extra/Extra.h"
  printf '#pragma once\n' >"$work/extra/Extra2.h"
  printf '#include "lib/Lib.h"\n#include "extra/Extra.h"\nint main() {}\n' >"$work/game/main.cpp"
  printf 'pb_library(pb_base SOURCES Base.cpp DEPS)\n' >"$work/base/CMakeLists.txt"
  printf 'pb_library(pb_lib SOURCES Lib.cpp DEPS pb_base glm::glm)\n' >"$work/lib/CMakeLists.txt"
  printf 'add_executable(game main.cpp)\ntarget_link_libraries(game PRIVATE pb_lib pb_base)\n' >"$work/game/CMakeLists.txt"
}

# expect NAME STATUS MESSAGE: the check's status and, when given, a line of its report.
expect() {
  out=$("$check" --root "$work" 2>&1)
  status=$?
  if [ "$status" -ne "$2" ] || { [ -n "$3" ] && ! grep -qF -- "$3" <<<"$out"; }; then
    echo "FAIL: $1: status $status, wanted $2 and \"$3\""
    echo "$out"
    failures=$((failures + 1))
  fi
}

make_tree
expect "a tree that keeps its layers" 0 ""

make_tree
printf '#pragma once\n#include "game/Game.h"\n' >"$work/base/Base.h"
printf '#pragma once\n' >"$work/game/Game.h"
expect "an upward include" 1 'base/Base.h:2: includes "game/Game.h" of game, which is above base'

make_tree
printf '#include "extra/Extra.h"\n' >"$work/lib/Lib.cpp"
expect "a sideways include" 1 'lib/Lib.cpp:1: includes "extra/Extra.h" of extra, which is a sibling of lib'

make_tree
printf '#pragma once\n#include "game/Game.h"\n' >"$work/base/Late.h"
printf '#pragma once\n' >"$work/game/Game.h"
expect "an upward include from a placed file" 1 'base/Late.h:2: includes "game/Game.h" of game, which is above lib'

make_tree
printf 'pb_library(pb_lib SOURCES Lib.cpp\n  DEPS pb_base)\ntarget_link_libraries(pb_lib PUBLIC game)\n' >"$work/lib/CMakeLists.txt"
expect "an upward link" 1 'lib/CMakeLists.txt:3: pb_lib links game of game, which is above lib'

make_tree
printf 'add_executable(game main.cpp ${PROJECT_SOURCE_DIR}/base/Base.cpp)\n' >"$work/game/CMakeLists.txt"
expect "one target from two folders" 1 'game/CMakeLists.txt:1: game takes sources from base, game'

make_tree
printf 'pb_library(pb_lib SOURCES Lib.cpp DEPS pb_base)\nadd_library(pb_lib2 STATIC Lib2.cpp)\n' >"$work/lib/CMakeLists.txt"
expect "two libraries in one folder" 1 'lib/CMakeLists.txt:2: pb_lib2 is a second library in lib, beside pb_lib'

make_tree
mkdir -p "$work/game/new"
printf '#pragma once\n' >"$work/game/new/New.h"
expect "a folder in no layer" 1 'game/new/New.h: its folder game/new is in no layer'

make_tree
printf '# Tree\n\n## Layers\n\n```\ngame\nlib extra\nbase\n```\n' >"$work/README.md"
expect "the README's list as the file's" 0 ""
printf '# Tree\n\n## Layers\n\n```\ngame\nlib\nextra\nbase\n```\n' >"$work/README.md"
expect "the README's list apart from the file's" 1 'README.md: the list under "## Layers" differs'

[ "$failures" -eq 0 ] || exit 1
echo "check_layers: every case as expected"
