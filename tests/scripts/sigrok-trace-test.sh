#!/usr/bin/env bash
# kestrin-cli's trace and the worked example, decoded by sigrok's I2C decoder without naming
# the channels: it takes SCL and SDA in the file's order, so the trace must declare scl first.
set -euo pipefail
cli=$1
example=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

decode() {
  sigrok-cli -I vcd -i "$1" -P i2c -A i2c=address-read:address-write:data-read:data-write
}

expect() {
  local file=$1 wanted=$2 got
  got=$(decode "$file" | grep -v -e ': Write$' -e ': Read$' | tr '\n' ' ')
  if [[ "$got" != "$wanted" ]]; then
    echo "FAIL: $file decodes as '$got', not '$wanted'" >&2
    exit 1
  fi
}

# A write of 00 to 50, a repeated start and a read of 12 34 (see README's worked example).
expect "$example" "i2c-1: Address write: 50 i2c-1: Data write: 00 i2c-1: Address read: 50 i2c-1: Data read: 12 i2c-1: Data read: 34 "

printf '[Device0]\nType=24C02\nAdr=A0\nImage=a0.bin\n' >"$work/bench.ini"
"$cli" --ini "$work/none.ini" --sim "$work/bench.ini" --delay 0 --trace "$work/t.vcd" \
  line "s A0 07 42 p" >/dev/null
expect "$work/t.vcd" "i2c-1: Address write: 50 i2c-1: Data write: 07 i2c-1: Data write: 42 "
echo "sigrok decodes both traces"
