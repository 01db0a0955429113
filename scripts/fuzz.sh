#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each on its seed corpus for a while:
#   fuzz.sh [SECONDS]   (default 20 per target)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-20}"
cxx="$(command -v clang++ || true)"
if [ -z "$cxx" ]; then
  echo "fuzz.sh: clang++ is not installed (scripts/deps.sh installs clang)" >&2
  exit 1
fi
out="$root/build/fuzz"
mkdir -p "$out"
flags=(-std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -I"$root/src")

# target name, then the sources it needs besides fuzz/<name>.cpp
build_and_run() {
  local name="$1"; shift
  "$cxx" "${flags[@]}" "$root/fuzz/$name.cpp" "$@" -o "$out/$name"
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

build_and_run save_fuzz "$root/src/saves/save_stream.cpp" "$root/src/saves/save_data.cpp"
