#!/usr/bin/env bash
# Installs what is needed, then: the test build (clang, AddressSanitizer and
# UndefinedBehaviorSanitizer with float-cast-overflow, coverage for the
# fuzzers), the include check against the library graph, the benchmarks
# (Release) run briefly, each fuzz target briefly, the threaded tests under
# ThreadSanitizer, then every test.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/deps.sh"
echo "== the test build (build/clang)"
"$root/scripts/build_clang.sh"
echo "== include graph"
python3 "$root/scripts/check_includes.py" "$root/build/clang/lantern_graph.txt" "$root"
echo "== the benchmarks (build/release)"
"$root/scripts/build.sh" Release benchmarks
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
echo "== benchmarks (short runs; scripts/bench.sh runs them in full)"
for b in "$root"/build/release/bench/*_bench; do
  [ -x "$b" ] || continue
  # Rows of one or two iterations (whole processes, large scenes) are given as
  # the median of five, as one run on a shared machine says little.
  repeat=()
  case "$(basename "$b")" in
    startup_bench | content_bench) repeat=(--benchmark_repetitions=5 --benchmark_report_aggregates_only=true) ;;
  esac
  "$b" --benchmark_min_time=0.05 "${repeat[@]}" || { echo "benchmark failed: $b"; exit 1; }
done
echo "== fuzzing (short runs under AddressSanitizer and UndefinedBehaviorSanitizer)"
"$root/scripts/fuzz.sh" 20
echo "== the threaded tests under ThreadSanitizer"
"$root/scripts/tsan.sh"
echo "== tests"
cd "$root/build/clang"
ctest --output-on-failure -j "$(nproc 2>/dev/null || echo 2)"
