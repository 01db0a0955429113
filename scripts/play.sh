#!/usr/bin/env bash
# Installs what is needed, builds the game and runs it on the bundled demo content.
# Extra arguments go to `lantern play`.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/deps.sh"
"$root/scripts/build.sh" Release lantern
exec "$root/build/release/apps/lantern/lantern" play --content "$root/content/demo" "$@"
