#!/usr/bin/env bash
# Real I2C programs (Debian's i2c-tools, python3-smbus2, python3-smbus) run under
# `kestrin-cli i2cdev` on the default bench, checked against kestrin-cli's own commands on the
# same kept chips. Each case runs in a state folder of its own, so the cases run side by side
# and never touch a developer's bench.
#
# Usage: real-clients.sh KESTRIN_CLI CASE [SOURCE_DIR]
set -euo pipefail
cli=$1
case_name=$2
source_dir=${3:-}
# Debian keeps i2c-tools in /usr/sbin, which a user's PATH may lack.
export PATH=$PATH:/usr/sbin:/sbin
state=$(mktemp -d)
trap 'rm -rf "$state"' EXIT
export XDG_STATE_HOME=$state
# Debian's python3, the one python3-smbus2 and python3-smbus are installed for.
python=/usr/bin/python3

# The bench, even on a machine with a parallel port.
k() { "$cli" --sim "$@"; }
bridge() { "$cli" --sim i2cdev -- "$@"; }
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
same() { # same WHAT EXPECTED ACTUAL
  if [ "$2" != "$3" ]; then
    printf 'FAIL: %s\n--- expected\n%s\n--- got\n%s\n' "$1" "$2" "$3" >&2
    exit 1
  fi
}

case $case_name in
list)
  out=$(bridge i2cdetect -l)
  [[ $out =~ ^i2c-1[[:space:]]+i2c[[:space:]]+"Kestrin: simulated bench"[[:space:]]+"I2C adapter"$ ]] ||
    fail "i2cdetect -l: $out"
  out=$("$cli" --sim i2cdev --bus 7 -- i2cdetect -l)
  [[ $out =~ ^i2c-7[[:space:]] ]] || fail "i2cdetect -l with --bus 7: $out"
  # The attribute as the kernel writes it, with its newline.
  bridge "$python" -c '
name = open("/sys/class/i2c-dev/i2c-1/name").read()
assert name == "Kestrin: simulated bench\n", repr(name)
'
  ;;
detect)
  same "i2cdetect -y 1" "$(k detect)" "$(bridge i2cdetect -y 1)"
  same "i2cdetect -y -r 1" "$(k detect -r)" "$(bridge i2cdetect -y -r 1)"
  same "i2cdetect -y -q -a 1" "$(k detect -q -a)" "$(bridge i2cdetect -y -q -a 1)"
  ;;
get-set)
  same "i2cget word" "$(k get 0x48 0x00 w)" "$(bridge i2cget -y 1 0x48 0x00 w)"
  same "i2cget byte" "$(k get 0x48 0x01)" "$(bridge i2cget -y 1 0x48 0x01)"
  # A write through the device lands in the kept 24C02, and one by kestrin-cli is read back.
  bridge i2cset -y 1 0x50 0x20 0x77
  same "i2cset then get" "0x77" "$(k get 0x50 0x20)"
  k set 0x50 0x21 0x66
  same "set then i2cget" "0x66" "$(bridge i2cget -y 1 0x50 0x21)"
  # Two programs in one run share the bench: the PCF8574 keeps its latch between them.
  same "i2cset then i2cget of the PCF8574" "0xa5" \
    "$(bridge sh -c 'i2cset -y 1 0x20 0xa5 && i2cget -y 1 0x20')"
  ;;
dump)
  # Known contents first, so that the comparison is not of two erased chips.
  for i in 0 1 2 3 4 5 6 7; do
    k transfer "w9@0x50" $((i * 8)) $((i * 8 + 1))+ >/dev/null
  done
  k dump --size 256 "$state/chip.bin" 2>/dev/null
  expected=$(od -An -v -tx1 "$state/chip.bin" | tr -s ' \n' ' ' | sed 's/^ //; s/ $//')
  got=$(bridge i2cdump -y 1 0x50 b | sed -n '2,17p' | cut -c5-51 | tr -s ' \n' ' ' | sed 's/^ //; s/ $//')
  [[ $expected == "01 02 03 04"* ]] || fail "kestrin-cli transfer did not fill the chip: $expected"
  same "i2cdump of the 24C02" "$expected" "$got"
  ;;
transfer)
  k transfer w5@0x50 0x30 0x11 0x22 0x33 0x44 >/dev/null
  same "i2ctransfer" "$(k transfer w1@0x50 0x30 r4)" "$(bridge i2ctransfer -y 1 w1@0x50 0x30 r4)"
  same "i2ctransfer to two devices" "$(k transfer w1@0x48 0x00 r2@0x48 w1@0x50 0x31 r2@0x50)" \
    "$(bridge i2ctransfer -y 1 w1@0x48 0x00 r2@0x48 w1@0x50 0x31 r2@0x50)"
  ;;
absent)
  if bridge i2cget -y 1 0x33 2>/dev/null; then fail "i2cget of 0x33 succeeded"; fi
  bridge "$python" -c '
import errno, smbus2
with smbus2.SMBus(1) as bus:
    try:
        bus.read_byte(0x33)
    except OSError as e:
        assert e.errno == errno.ENXIO, e
    else:
        raise SystemExit("no error for 0x33")
'
  ;;
smbus2)
  k transfer w9@0x50 0x40 0x10 0x11 0x12 0x13 0x14 0x15 0x16 0x17 >/dev/null
  out=$(bridge "$python" -c '
import smbus2, time
with smbus2.SMBus(1) as bus:
    print(" ".join("0x%02x" % b for b in bus.read_i2c_block_data(0x50, 0x40, 8)))
    bus.write_byte_data(0x50, 0x50, 0x3c)
    time.sleep(0.01)  # the write cycle
    w = smbus2.i2c_msg.write(0x48, [0x00])
    r = smbus2.i2c_msg.read(0x48, 2)
    bus.i2c_rdwr(w, r)
    print(" ".join("0x%02x" % b for b in r))
')
  same "smbus2" "0x10 0x11 0x12 0x13 0x14 0x15 0x16 0x17
$(k transfer w1@0x48 0x00 r2)" "$out"
  same "write_byte_data in the kept chip" "0x3c" "$(k get 0x50 0x50)"
  ;;
pec)
  # The 24C02 keeps what follows the data byte, so a PEC written lands in its memory, and
  # one stored there is read back as the PEC of a read. The CRC here is Python's own.
  bridge "$python" -c '
import errno, smbus2, time
def crc8(data):
    crc = 0
    for byte in data:
        crc ^= byte
        for _ in range(8):
            crc = ((crc << 1) ^ 0x07) & 0xFF if crc & 0x80 else (crc << 1) & 0xFF
    return crc
with smbus2.SMBus(1) as bus:
    bus.pec = 1
    bus.write_byte_data(0x50, 0x60, 0x42)
    time.sleep(0.01)
    bus.pec = 0
    stored = bus.read_i2c_block_data(0x50, 0x60, 2)
    assert stored == [0x42, crc8([0xA0, 0x60, 0x42])], stored
    bus.write_i2c_block_data(0x50, 0x70, [0x99, crc8([0xA0, 0x70, 0xA1, 0x99])])
    time.sleep(0.01)
    bus.pec = 1
    assert bus.read_byte_data(0x50, 0x70) == 0x99
    bus.pec = 0
    bus.write_i2c_block_data(0x50, 0x70, [0x99, 0x00])
    time.sleep(0.01)
    bus.pec = 1
    try:
        bus.read_byte_data(0x50, 0x70)
    except OSError as e:
        assert e.errno == errno.EBADMSG, e
    else:
        raise SystemExit("a wrong PEC was taken")
'
  ;;
smbus)
  # The older smbus module of i2c-tools, over the same device.
  out=$(bridge "$python" -c '
import smbus
bus = smbus.SMBus(1)
print("0x%04x" % bus.read_word_data(0x48, 0x00))
bus.close()
')
  same "smbus read_word_data" "$(k get 0x48 0x00 w)" "$out"
  ;;
fast)
  # The bridge on a fast-mode bus: the clients' results are those of the standard-mode
  # commands, and the bench's timing checker judged every transaction by the fast-mode minima.
  fast() { "$cli" --sim --speed 400k --timing i2cdev -- "$@"; }
  fast i2cset -y 1 0x50 0x28 0x5a 2>"$state/set.err"
  same "i2cset at 400k, then get" "0x5a" "$(k get 0x50 0x28)"
  k set 0x50 0x29 0xa6
  same "i2cget at 400k" "0xa6" "$(fast i2cget -y 1 0x50 0x29 2>"$state/get.err")"
  same "i2cget of the LM75 at 400k" "$(k get 0x48 0x00 w)" \
    "$(fast i2cget -y 1 0x48 0x00 w 2>"$state/lm75.err")"
  out=$(fast "$python" -c '
import smbus2
with smbus2.SMBus(1) as bus:
    print(" ".join("0x%02x" % b for b in bus.read_i2c_block_data(0x50, 0x28, 2)))
' 2>"$state/smbus2.err")
  same "smbus2 block read at 400k" "0x5a 0xa6" "$out"
  for run in set get lm75 smbus2; do
    grep -Eq '^timing: [1-9][0-9]* transactions? against the fast-mode minima, no violations$' \
      "$state/$run.err" || fail "$run at 400k: $(cat "$state/$run.err")"
  done
  ;;
two-clients)
  # Two programs on one bridge at once, each with its own open device: one writes the even
  # bytes of 80..BF with SMBus byte-data writes and reads the LM75 between them, so its file
  # keeps changing address; the other sets its file to the 24C02 once and writes the odd bytes
  # with write(), which goes to its file's address. Each waits at half-way until the other has
  # got there, so their requests overlap.
  # A chip busy with the other's write cycle does not answer (ENXIO): the writer polls, as
  # any program writing an EEPROM does. Every byte each wrote must be in the chip.
  cat >"$state/writer.py" <<'EOF'
import errno, fcntl, os, smbus2, sys, time
I2C_SLAVE = 0x0703
role, folder = sys.argv[1], sys.argv[2]
other = "odd" if role == "even" else "even"
addresses = range(0x80 if role == "even" else 0x81, 0xC0, 2)
value = lambda a: a ^ (0x5A if role == "even" else 0xC3)
def wait_for(name):
    for _ in range(6000):  # at most a minute: the other program ended or never came
        if os.path.exists(os.path.join(folder, name)):
            return
        time.sleep(0.01)
    raise SystemExit(role + ": no " + name)
def until_answered(write):
    for _ in range(100000):
        try:
            return write()
        except OSError as e:
            if e.errno != errno.ENXIO:
                raise
    raise SystemExit(role + ": the chip never answered")
with smbus2.SMBus(1) as bus:
    if role == "odd":
        fcntl.ioctl(bus.fd, I2C_SLAVE, 0x50)
    open(os.path.join(folder, role + "-ready"), "w").close()
    wait_for(other + "-ready")
    for n, a in enumerate(addresses):
        if n == len(addresses) // 2:
            open(os.path.join(folder, role + "-half"), "w").close()
            wait_for(other + "-half")
        if role == "even":
            until_answered(lambda: bus.write_byte_data(0x50, a, value(a)))
            bus.read_word_data(0x48, 0x00)
        else:
            until_answered(lambda: os.write(bus.fd, bytes([a, value(a)])))
EOF
  bridge sh -c '"$0" "$1/writer.py" even "$1" & even=$!
    "$0" "$1/writer.py" odd "$1" & odd=$!
    wait $even && wait $odd' "$python" "$state" || fail "a writer failed"
  expected=$("$python" -c '
print(" ".join("0x%02x" % (a ^ (0x5A if a % 2 == 0 else 0xC3)) for a in range(0x80, 0xC0)))')
  got=$(k transfer w1@0x50 0x80 r64)
  same "the bytes both programs wrote" "$expected" "$got"
  ;;
cli-beside)
  # kestrin-cli writes the kept 24C02 while a bridged program has it open: the program reads
  # the new byte at its next transaction, and when the bridge ends, its write-back keeps both
  # its own byte and the one written beside it.
  "$cli" --sim i2cdev -- "$python" -c '
import os, smbus2, sys, time
folder = sys.argv[1]
with smbus2.SMBus(1) as bus:
    bus.write_byte_data(0x50, 0x90, 0x11)
    time.sleep(0.01)  # the write cycle
    open(os.path.join(folder, "bridged-wrote"), "w").close()
    for _ in range(6000):  # at most a minute
        if os.path.exists(os.path.join(folder, "cli-wrote")):
            break
        time.sleep(0.01)
    else:
        raise SystemExit("kestrin-cli set never ended")
    print("0x%02x" % bus.read_byte_data(0x50, 0x91))
' "$state" >"$state/read" &
  pid=$!
  for _ in $(seq 6000); do
    [ -e "$state/bridged-wrote" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.01
  done
  [ -e "$state/bridged-wrote" ] || fail "the bridged program did not write"
  k set 0x50 0x91 0x22
  touch "$state/cli-wrote"
  wait "$pid" || fail "the bridged program failed"
  same "the byte written beside the bridge, read in it" "0x22" "$(cat "$state/read")"
  same "the bridged program's byte after the bridge" "0x11" "$(k get 0x50 0x90)"
  same "the byte written beside the bridge, after it" "0x22" "$(k get 0x50 0x91)"
  ;;
status)
  set +e
  bridge sh -c 'exit 7'
  code=$?
  bridge /nonexistent/program 2>"$state/err"
  missing=$?
  set -e
  same "exit status" 7 "$code"
  same "a command that cannot run" 127 "$missing"
  grep -q "cannot run '/nonexistent/program'" "$state/err" || fail "no reason given: $(cat "$state/err")"
  ;;
interrupt)
  # An interrupt sent to kestrin-cli reaches the command; what it wrote before is kept.
  "$cli" --sim i2cdev -- sh -c 'i2cset -y 1 0x50 0x7e 0x5e && touch "$0/started" && exec sleep 60' \
    "$state" &
  pid=$!
  while [ ! -e "$state/started" ]; do
    kill -0 "$pid" 2>/dev/null || fail "kestrin-cli ended before the command started"
    sleep 0.05
  done
  kill -INT "$pid"
  set +e
  wait "$pid"
  code=$?
  set -e
  same "exit status after SIGINT" 130 "$code"
  same "the write before the interrupt" "0x5e" "$(k get 0x50 0x7e)"
  ;;
timeout)
  # I2C_TIMEOUT bounds a clock that a device holds low: 20 x 10 ms against a 1 s hold.
  bench=$state/stretch.ini
  printf '[Bench]\nLPT1=378\n[Device0]\nType=STRETCH\nAdr=C0\nHoldUs=1000000\n' >"$bench"
  "$cli" --sim "$bench" i2cdev -- "$python" -c '
import errno, fcntl, smbus2
I2C_TIMEOUT = 0x0702
with smbus2.SMBus(1) as bus:
    fcntl.ioctl(bus.fd, I2C_TIMEOUT, 20)
    try:
        bus.read_byte_data(0x60, 0x00)
    except OSError as e:
        assert e.errno == errno.ETIMEDOUT, e
    else:
        raise SystemExit("a clock held for 1 s did not time out")
'
  ;;
bad-requests)
  # Requests no kernel would take get its error numbers and leave the device working; a
  # pointer into memory the program lacks ends it in umockdev's preload library (or, should
  # umockdev ever answer it, gets EFAULT), and the next program is still served.
  cat >"$state/bad.py" <<'EOF'
import ctypes, errno, fcntl, os, struct
I2C_SLAVE, I2C_RDWR, I2C_SMBUS = 0x0703, 0x0707, 0x0720
fd = os.open("/dev/i2c-1", os.O_RDWR)
def error(request, argument):
    try:
        fcntl.ioctl(fd, request, argument)
    except OSError as e:
        return errno.errorcode[e.errno]
    return "ok"
msgs = ctypes.create_string_buffer(struct.pack("HHHxxQ", 0x50, 1, 4, 0))
print(error(I2C_SMBUS, struct.pack("BBxxIQ", 1, 0, 2, 0)))  # byte data without its data
print(error(I2C_RDWR, struct.pack("QI4x", ctypes.addressof(msgs), 43)))  # 43 messages
print(error(I2C_RDWR, struct.pack("QI4x", 0, 1)))  # no message table
print(error(I2C_SLAVE, 0x80))
print(error(0x1234, 0))
EOF
  cat >"$state/unmapped.py" <<'EOF'
import errno, fcntl, os, struct
fd = os.open("/dev/i2c-1", os.O_RDWR)
try:
    fcntl.ioctl(fd, 0x0707, struct.pack("QI4x", 0xdead0000, 1))
except OSError as e:
    assert e.errno == errno.EFAULT, e
EOF
  out=$(bridge sh -c '"$0" "$1/bad.py" && { "$0" "$1/unmapped.py"; echo "status $?"; } 2>/dev/null &&
    i2cget -y 1 0x48 0x00 w' "$python" "$state")
  [[ $out == *"status 0"* || $out == *"status 134"* ]] || fail "a pointer into nowhere: $out"
  same "bad requests" "EINVAL
EINVAL
EFAULT
EINVAL
ENOTTY
$(grep status <<<"$out")
$(k get 0x48 0x00 w)" "$out"
  ;;
readme)
  # The README's smbus2 example, run as the README writes it (with this build's kestrin-cli),
  # and the script it shows is the one in examples/.
  readme=$source_dir/README.md
  command=$(grep -m1 -F 'kestrin-cli i2cdev -- /usr/bin/python3 examples/lm75.py' "$readme") ||
    fail "README.md shows no run of examples/lm75.py"
  command=${command#build/cli/kestrin-cli }
  shown=$(awk '/^```python$/ {on = 1; next} on && /^```$/ {exit} on' "$readme")
  same "the script README.md shows" "$(cat "$source_dir/examples/lm75.py")" "$shown"
  read -r -a words <<<"$command"
  out=$(cd "$source_dir" && "$cli" "${words[@]}")
  same "README example" "LM75 at 0x48: 25.0 °C" "$out"
  ;;
*)
  fail "no case '$case_name'"
  ;;
esac
echo "ok: $case_name"
