#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer with float-cast-overflow) in build/clang and runs
# each on its seed corpus for a while:
#   fuzz.sh [SECONDS]   (default 20 per target)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-20}"
"$root/scripts/build_clang.sh" save_fuzz content_fuzz
out="$root/build/clang/fuzz"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

# target name; its seeds are fuzz/corpus/<name without _fuzz>
run() {
  local name="$1"
  local work="$out/corpus-$name"
  mkdir -p "$work"
  echo "== fuzzing $name for ${seconds}s"
  "$out/$name" -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$out/$name-" "$work" "$root/fuzz/corpus/${name%_fuzz}" 2>"$out/$name.log" || {
    tail -60 "$out/$name.log" >&2
    echo "fuzz.sh: $name found a failure; the input is in $out/$name-*" >&2
    exit 1
  }
  grep -E 'stat::number_of_executed_units|Done' "$out/$name.log" | tail -2
}

run save_fuzz
run content_fuzz
