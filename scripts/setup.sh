#!/usr/bin/env bash
# Installs the Debian packages that building and testing Kestrin needs, then configures and
# builds. Quiet and quick when everything is already there.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KESTRIN_BUILD_DIR:-$root/build}

# umockdev gives `kestrin-cli i2cdev` its test bed and preload library; i2c-tools and the two
# Python SMBus modules are the real programs its tests run against it. The last line is for
# the checks of .ci/run: formatting, the desktop entry, the man pages and the .deb's
# dependency list.
packages=(cmake g++ make pkg-config qt6-base-dev libgl-dev libgtest-dev libcli11-dev
          libieee1284-3-dev libumockdev-dev umockdev srecord sigrok-cli
          i2c-tools python3 python3-smbus2 python3-smbus
          clang-format desktop-file-utils groff-base dpkg-dev)
"$root/scripts/install-packages.sh" "${packages[@]}"

# The build's own progress lines are kept out of the way; on a failure they are all shown.
echo "Building in $build (the first build takes a few minutes) ..."
log=$(mktemp)
trap 'rm -f "$log"' EXIT
# KESTRIN_CMAKE_OPTIONS: more -D settings for the build folder's cache (.ci/run's -g1).
# shellcheck disable=SC2086 # one word per setting
if ! { cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo ${KESTRIN_CMAKE_OPTIONS:-} &&
       cmake --build "$build" -j"$(nproc)" "$@"; } >"$log" 2>&1; then
  cat "$log"
  echo "Build failed (see above)." >&2
  exit 1
fi
grep -E "warning:" "$log" || true
echo "Built."
