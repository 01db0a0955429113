#!/usr/bin/env bash
# Installs what is needed, builds the game and runs it on the bundled demo
# content. With a display it opens a window; without one (and without
# arguments) it plays the demo's walkthrough headless and prints a summary.
# Extra arguments go to `lantern play`.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/deps.sh"
"$root/scripts/build.sh" Release lantern
bin="$root/build/release/apps/lantern/lantern"
if [ $# -eq 0 ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  exec "$bin" play --headless --content "$root/content/demo" --script "$root/content/demo/walkthrough.script"
fi
if [ $# -eq 0 ]; then
  # The window plays the demo as a player meets it: advertisements and keys on.
  exec "$bin" play --content "$root/content/demo" --remote-config "$root/content/remote-config-ads-on.json"
fi
exec "$bin" play --content "$root/content/demo" "$@"
