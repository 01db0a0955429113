#!/usr/bin/env bash
# Writes screenshots of the demo's scenes to docs/screenshots/ (headless, off
# screen): the menu, the furnace at start and the furnace after its walkthrough.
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
