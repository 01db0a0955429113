#!/usr/bin/env bash
# Configures and builds one configuration: build.sh [Debug|Release] [targets...]
# Release compiles the libraries in batches of their sources (LANTERN_BATCHED=OFF
# in the environment compiles file by file).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
config="${1:-Release}"; shift || true
dir="$root/build/$(echo "$config" | tr '[:upper:]' '[:lower:]')"
jobs="$(nproc 2>/dev/null || echo 2)"
batched=OFF
[ "$config" = Release ] && batched=ON
cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$config" "-DLANTERN_BATCHED=${LANTERN_BATCHED:-$batched}" >/dev/null
if [ $# -gt 0 ]; then
  cmake --build "$dir" -j "$jobs" --target "$@"
else
  cmake --build "$dir" -j "$jobs"
fi
