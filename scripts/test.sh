#!/usr/bin/env bash
# Installs what is needed, builds the whole suite with AddressSanitizer and
# UndefinedBehaviorSanitizer, checks its includes against the library graph,
# runs every benchmark briefly, fuzzes each target briefly, runs the content
# tests in the clang build, the threaded tests under ThreadSanitizer, then the
# tests.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/deps.sh"
"$root/scripts/build.sh" Debug
echo "== include graph"
python3 "$root/scripts/check_includes.py" "$root/build/debug/lantern_graph.txt" "$root"
"$root/scripts/build.sh" Release
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
echo "== benchmarks (short runs; scripts/bench.sh runs them in full)"
for b in "$root"/build/release/bench/*_bench; do
  [ -x "$b" ] || continue
  "$b" --benchmark_min_time=0.05 || { echo "benchmark failed: $b"; exit 1; }
done
echo "== fuzzing (short runs under AddressSanitizer and UndefinedBehaviorSanitizer)"
"$root/scripts/fuzz.sh" 20
echo "== content and script tests in the clang build (float-to-integer overflow is checked there)"
"$root/scripts/build_clang.sh" content_tests
"$root/build/clang/tests/content/content_tests" --gtest_brief=1
echo "== the threaded tests under ThreadSanitizer"
"$root/scripts/tsan.sh"
echo "== tests"
cd "$root/build/debug"
ctest --output-on-failure -j "$(nproc 2>/dev/null || echo 2)"
