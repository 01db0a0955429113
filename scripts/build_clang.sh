#!/usr/bin/env bash
# The clang build in build/clang: AddressSanitizer and UndefinedBehaviorSanitizer
# with float-cast-overflow (which g++ does not check), coverage for libFuzzer.
#   build_clang.sh TARGET...
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cxx="$(command -v clang++ || true)"
if [ -z "$cxx" ]; then
  echo "build_clang.sh: clang++ is not installed (scripts/deps.sh installs clang)" >&2
  exit 1
fi
jobs="$(nproc 2>/dev/null || echo 2)"
[ "$jobs" -gt 6 ] && jobs=6
# -O1 without -g: clang 14 cannot emit debug info for coroutines under coverage.
CXX="$cxx" cmake -S "$root" -B "$root/build/clang" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DLANTERN_FUZZ=ON \
  -DLANTERN_TESTS=ON -DCMAKE_CXX_FLAGS_DEBUG=-O1 >/dev/null
cmake --build "$root/build/clang" -j "$jobs" --target "$@"
