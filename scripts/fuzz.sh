#!/usr/bin/env bash
# Runs one fuzz target under libFuzzer for a while: scripts/fuzz.sh NAME SECONDS
#   NAME: command-line, settings-file, bench-file, command-file, hex-conversion, image-file,
#         transfer-arguments or cli-options
# Builds with clang++ in its own folder (KESTRIN_FUZZ_BUILD_DIR, default build-fuzz), starts from
# the committed seed corpus and keeps what it learns in the build folder. An input that breaks
# an invariant or trips a sanitizer is saved there as crash-... and the run exits non-zero;
# copy it into tests/fuzz/corpus/NAME/ once the fault is mended, so every test run replays it.
set -euo pipefail
if [ $# -ne 2 ]; then
  echo "usage: $0 NAME SECONDS" >&2
  exit 2
fi
name=$1
seconds=$2
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KESTRIN_FUZZ_BUILD_DIR:-$root/build-fuzz}
seeds=$root/tests/fuzz/corpus/$name
if [ ! -d "$seeds" ]; then
  echo "$0: no fuzz target '$name' (see tests/fuzz/corpus/)" >&2
  exit 2
fi

packages=(cmake make clang libclang-rt-dev qt6-base-dev libcli11-dev libieee1284-3-dev)
"$root/scripts/install-packages.sh" "${packages[@]}"

log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! { CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
         -DKESTRIN_BUILD_FUZZERS=ON -DKESTRIN_BUILD_TESTS=OFF -DKESTRIN_BUILD_GUI=OFF \
         -DKESTRIN_BUILD_PERF=OFF &&
       cmake --build "$build" -j"${KESTRIN_FUZZ_JOBS:-4}" --target "kestrin-fuzz-$name"; } \
       >"$log" 2>&1; then
  cat "$log"
  echo "Build failed (see above)." >&2
  exit 1
fi

corpus=$build/corpus/$name
artifacts=$build/artifacts/$name
mkdir -p "$corpus" "$artifacts"
# The seeds are read, never written: new inputs go into the build folder's corpus.
exec "$build/tests/fuzz/kestrin-fuzz-$name" -max_total_time="$seconds" -timeout=10 \
  -rss_limit_mb=2048 -artifact_prefix="$artifacts/" -print_final_stats=1 "$corpus" "$seeds"
