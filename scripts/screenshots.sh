#!/usr/bin/env bash
# Writes screenshots of the demo's scenes to docs/screenshots/ (headless, off
# screen): the menu, the furnace at start and the furnace after its walkthrough,
# the items storeroom with its bar, the saved-games menu with a saved slot, and
# the menu's own Saved games panel.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/deps.sh"
"$root/scripts/build.sh" Release lantern
bin="$root/build/release/apps/lantern/lantern"
out="$root/docs/screenshots"
mkdir -p "$out"
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT
shot() {  # NAME ARGS...
  local name="$1"; shift
  echo "screenshot: $out/$name.png"
  "$bin" play --headless --content "$root/content/demo" --data-dir "$data" --screenshot "$out/$name.png" "$@" >/dev/null
}
shot menu --frames 60
shot furnace --scene Furnace --frames 120
shot furnace-fired --script "$root/content/demo/walkthrough.script"
printf 'frames 3\ntap Shelf\nframes 2\ntap Crate\nframes 10\n' >"$data/items.script"
shot items --scene Items --script "$data/items.script"
saves="$data/saves"
mkdir -p "$saves"
printf '{"Slot_demo": 1, "LastFileName_demo": "Slot1_demo", "Slot1_demo": 7, "SaveDate_Slot1_demo": "24.12, 21:40"}\n' \
  >"$saves/settings.json"
: >"$saves/Slot1_demo.save"
echo "screenshot: $out/save-menu.png"
"$bin" play --headless --content "$root/content/demo" --data-dir "$saves" --screenshot "$out/save-menu.png" \
  --scene SaveMenu --script "$root/tests/e2e/saves_menu.script" >/dev/null
# The menu's own Saved games panel: the menu's game names its slots without a prefix.
menu_saves="$data/menu-saves"
mkdir -p "$menu_saves"
printf '{"Slot": 1, "LastFileName": "Slot1", "Slot1": 7, "SaveDate_Slot1": "24.12, 21:40"}\n' >"$menu_saves/settings.json"
: >"$menu_saves/Slot1.save"
printf 'wait 1.5\ntap SavedGamesButton\nwait 1\n' >"$data/menu-saves.script"
echo "screenshot: $out/menu-saved-games.png"
"$bin" play --headless --content "$root/content/demo" --data-dir "$menu_saves" --screenshot "$out/menu-saved-games.png" \
  --script "$data/menu-saves.script" >/dev/null
