#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer in its own folder
# (KESTRIN_SANITIZE_BUILD_DIR, default build-asan) and runs the whole test suite there. A
# memory error, a leak or undefined behaviour anywhere fails the test that ran into it. The
# benchmarks are left out: they measure speed, which a sanitized build does not have.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KESTRIN_SANITIZE_BUILD_DIR:-$root/build-asan}
# The options are kept in the folder's cache, so setup.sh's own configure keeps them.
cmake -S "$root" -B "$build" -DKESTRIN_SANITIZE=ON -DKESTRIN_BUILD_PERF=OFF >/dev/null
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_stack_use_after_return=1:strict_string_checks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
KESTRIN_BUILD_DIR=$build exec "$root/scripts/test.sh"
