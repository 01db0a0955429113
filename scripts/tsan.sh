#!/usr/bin/env bash
# The ThreadSanitizer build in build/tsan: only the tests whose work crosses
# threads (the HTTP layer against servers on threads of their own, the
# advertisement adapters answered from a network thread, the save writer's
# thread) and the libraries
# they link, to keep it small.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
jobs="$(nproc 2>/dev/null || echo 2)"
[ "$jobs" -gt 6 ] && jobs=6
cmake -S "$root" -B "$root/build/tsan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DLANTERN_TSAN=ON -DLANTERN_TESTS=ON -DLANTERN_BATCHED=ON >/dev/null
cmake --build "$root/build/tsan" -j "$jobs" --target services_tests ads_thread_tests saves_tests
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1"
"$root/build/tsan/tests/services/services_tests" --gtest_brief=1
"$root/build/tsan/tests/economy/ads_thread_tests" --gtest_brief=1
"$root/build/tsan/tests/saves/saves_tests" --gtest_brief=1
