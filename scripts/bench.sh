#!/usr/bin/env bash
# Builds the benchmarks in Release and runs them in full.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/deps.sh"
"$root/scripts/build.sh" Release
for b in "$root"/build/release/bench/*_bench; do
  [ -x "$b" ] && "$b" "$@"
done
