#!/usr/bin/env bash
# Kills the walkthrough with SIGKILL N times at random moments (default 400)
# and checks the data folder after each kill: killtest.sh [N]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/build.sh" Debug lantern e2e_tests
LANTERN_KILLS="${1:-400}" "$root/build/debug/tests/e2e/e2e_tests" --gtest_filter='CrashSafety.*'
