#!/usr/bin/env bash
# Builds and runs bench/save_bench_mono.cs under Mono; save_bench calls this in
# its own run and compares. Prints nothing when Mono is not installed.
set -euo pipefail
command -v mcs >/dev/null && command -v mono >/dev/null || exit 0
here="$(cd "$(dirname "$0")" && pwd)"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
mcs -optimize+ -out:"$tmp/save_bench_mono.exe" "$here/save_bench_mono.cs" >/dev/null
mono "$tmp/save_bench_mono.exe"
