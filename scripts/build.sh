#!/usr/bin/env bash
# Configures and builds one configuration: build.sh [Debug|Release] [targets...]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
config="${1:-Release}"; shift || true
dir="$root/build/$(echo "$config" | tr '[:upper:]' '[:lower:]')"
jobs="$(nproc 2>/dev/null || echo 2)"
cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$config" >/dev/null
if [ $# -gt 0 ]; then
  cmake --build "$dir" -j "$jobs" --target "$@"
else
  cmake --build "$dir" -j "$jobs"
fi
