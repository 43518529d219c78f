#pragma once
// The slave side of the I2C protocol, decoded from nothing but the two line levels.

#include "sim/BusDevice.h"

#include <cstdint>

namespace kestrin::sim {

/// Turns line changes into protocol events for a device model and drives SDA for its
/// acknowledges and the bits it sends. A model answers the hooks below; it never sees a line.
///
/// Timing as a real slave keeps it: conditions are SDA moving while SCL is high, bits are taken
/// on the rising clock, and SDA is only ever changed while SCL is low (on its falling edge).
class I2cSlave : public BusDevice {
  public:
    void OnLineChange(const LineChange& change) final;

  protected:
    /// A start or repeated start was seen; the next byte is an address.
    virtual void OnStart(std::int64_t nowNs) { (void)nowNs; }
    /// A stop was seen.
    virtual void OnStop(std::int64_t nowNs) { (void)nowNs; }
    /// The address byte of this transaction (bit 0: 1 = read); true acknowledges it.
    virtual bool OnAddress(std::uint8_t adr, std::int64_t nowNs) = 0;
    /// A byte the master wrote after an acknowledged write address; true acknowledges it.
    virtual bool OnWrite(std::uint8_t value, std::int64_t nowNs) = 0;
    /// The next byte to send to a reading master.
    virtual std::uint8_t OnRead(std::int64_t nowNs) = 0;
    /// The acknowledge clock of a byte addressed to this device has ended (SCL just fell).
    virtual void OnByteDone(std::int64_t nowNs) { (void)nowNs; }

  private:
    enum class State {
        Idle,        // not addressed: wait for a start
        Address,     // shifting in the address byte
        AddressAck,  // acknowledging the address
        Receive,     // shifting in a byte from the master
        ReceiveAck,  // acknowledging it
        Transmit,    // shifting out a byte to the master
        TransmitAck, // watching the master's acknowledge
    };

    void OnClockRise(const LineChange& change);
    void OnClockFall(const LineChange& change);
    void BeginTransmit(std::int64_t nowNs);
    void DriveBit();

    State state_ = State::Idle;
    std::uint8_t shift_ = 0;
    int bits_ = 0;
    bool reading_ = false;
    bool masterAcked_ = false;
};

} // namespace kestrin::sim
