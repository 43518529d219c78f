#!/usr/bin/env bash
# Sets everything up, builds, and starts Kestrin on the simulated bench where there is no
# parallel port. Without a windowed program (or a display) it runs kestrin-cli's demo instead.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KESTRIN_BUILD_DIR:-$root/build}
"$root/scripts/setup.sh"
if [ -x "$build/app/kestrin" ] && [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$build/app/kestrin" "$@"
fi
exec "$build/cli/kestrin-cli" run "$root/examples/demo.iic"
