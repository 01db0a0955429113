#!/usr/bin/env bash
# Plays the demo's furnace walkthrough in a real window with real pointer
# events: run under an X server (xvfb-run), it starts `lantern play` with a
# real clock and clicks and drags with xdotool where a person would, waiting
# for the game's log line after each action (and trying a click again when a
# cut-scene held it). Usage: mouse_walkthrough.sh LANTERN CONTENT DATA_DIR
# The game's output goes to DATA_DIR/play.out.
set -uo pipefail
bin="$1" content="$2" data="$3"
out="$data/play.out"
mkdir -p "$data"
SDL_AUDIODRIVER=dummy "$bin" play --content "$content" --data-dir "$data" --seconds 600 >"$out" 2>&1 &
game=$!
trap 'kill "$game" 2>/dev/null; wait "$game" 2>/dev/null' EXIT

fail() { echo "mouse walkthrough: $*"; exit 1; }

# Waits up to $2 seconds until the log holds line $1 at least $3 times.
seen() {
  local line="$1" seconds="$2" times="${3:-1}" i
  for ((i = 0; i < seconds * 10; i++)); do
    [ "$(grep -cF -- "$line" "$out")" -ge "$times" ] && return 0
    kill -0 "$game" 2>/dev/null || fail "the game stopped early"
    sleep 0.1
  done
  return 1
}

seen "Lantern demo: the first scene has started" 60 || fail "the menu did not start"
window=$(timeout 60 xdotool search --sync --name '^Lantern$' | head -n 1)
[ -n "$window" ] || fail "no window named Lantern"

# Window pixels, from the top left: x = 640 + 72 * world x, y = 360 - 72 * world y.
click() {  # X Y: one press and release of the left button
  xdotool mousemove --window "$window" "$1" "$2" sleep 0.15 mousedown 1 sleep 0.1 mouseup 1
}
drag() {  # X1 Y1 X2 Y2: pressed at the first point, moved in steps, let go at the second
  local i
  xdotool mousemove --window "$window" "$1" "$2" sleep 0.15 mousedown 1 sleep 0.15
  for i in 1 2 3 4 5 6 7 8 9 10; do
    xdotool mousemove --window "$window" $(($1 + ($3 - $1) * i / 10)) $(($2 + ($4 - $2) * i / 10)) sleep 0.04
  done
  xdotool sleep 0.15 mouseup 1
}
# Does ACTION (a click or drag with its points) until LINE has been logged
# TIMES times: each try waits for the walk there and any cut-scene.
act() {  # LINE TIMES ACTION ARGS...
  local line="$1" times="$2" try
  shift 2
  for try in 1 2 3 4 5 6; do
    "$@"
    seen "$line" 12 "$times" && { echo "mouse walkthrough: $line"; sleep 0.5; return 0; }
  done
  fail "no '$line' after six tries"
}

act "Lantern demo: level 1 has started" 1 click 280 576                       # Play
act "Furnace: the level has started" 1 click 280 576                          # the furnace door
act "Furnace: two nozzles from the toolbox" 1 click 208 432                   # the toolbox
act "Furnace: a wrong nozzle is fitted" 1 drag 60 50 1144 338                 # first bar icon onto the tube
act "Furnace: the bucket is taken" 1 click 424 446                            # the bucket on the shelf
act "Furnace: the bucket is filled" 1 click 582 432                           # the grey ore
act "Furnace: the ore falls into the stove" 1 click 971 360                   # the stove
act "Furnace: the bucket is filled" 2 click 698 432                           # the blue ore
act "Furnace: the ore falls into the stove" 2 click 971 360
act "Furnace: the tube hisses: no pressure" 1 click 971 360
act "Furnace: the right nozzle is fitted" 1 drag 60 50 1144 338
act "Furnace: the valve turns right" 1 click 1144 461                         # the valve
act "Furnace: the bucket is put down" 1 click 856 374                         # the hearth
act "Furnace: the stove is fired" 1 click 971 360
# The burning stove reaches the autosave a moment later (the cut-scene queue
# autosaves when it hands input back): wait for it in the file.
for ((i = 0; i < 300; i++)); do
  "$bin" save dump "$data/AutoSave.save" 2>/dev/null | grep -qF '"StoveInner":"Fire"' && break
  sleep 0.1
done
# Done as a person is done: the window is closed (SDL turns the signal into
# its quit event) and the game ends on its own.
kill -TERM "$game"
wait "$game"
echo "mouse walkthrough: done, the game exited with $?"
trap - EXIT
