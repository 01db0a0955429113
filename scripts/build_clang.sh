#!/usr/bin/env bash
# The clang build in build/clang, which the test command runs the tests in:
# AddressSanitizer and UndefinedBehaviorSanitizer with float-cast-overflow,
# coverage for libFuzzer in the libraries the fuzzers read.
#   build_clang.sh [TARGET...]   (no target: everything)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cxx="$(command -v clang++ || true)"
if [ -z "$cxx" ]; then
  echo "build_clang.sh: clang++ is not installed (scripts/deps.sh installs clang)" >&2
  exit 1
fi
jobs="$(nproc 2>/dev/null || echo 2)"
[ "$jobs" -gt 8 ] && jobs=8
# -O1 keeps the sanitized tests quick; line tables only (clang 14 cannot emit
# full debug information for coroutines under coverage). The libraries compile
# in batches (LANTERN_BATCHED=OFF for file-by-file rebuilds while iterating).
CXX="$cxx" cmake -S "$root" -B "$root/build/clang" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DLANTERN_FUZZ=ON \
  -DLANTERN_TESTS=ON "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g1" "-DLANTERN_BATCHED=${LANTERN_BATCHED:-ON}" >/dev/null
if [ $# -gt 0 ]; then
  cmake --build "$root/build/clang" -j "$jobs" --target "$@"
else
  cmake --build "$root/build/clang" -j "$jobs"
fi
