# The temperature of the LM75 at 0x48 (the default bench's, at write address 90), read with
# smbus2 through /dev/i2c-1: kestrin-cli i2cdev -- /usr/bin/python3 examples/lm75.py
from smbus2 import SMBus

with SMBus(1) as bus:
    # Register 0, two bytes, most significant first: 9 bits of two's complement, 0.5 °C steps.
    msb, lsb = bus.read_i2c_block_data(0x48, 0x00, 2)
raw = (msb << 8 | lsb) >> 7
if raw & 0x100:
    raw -= 0x200
print(f"LM75 at 0x48: {raw / 2:.1f} °C")
