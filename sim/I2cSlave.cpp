#include "sim/I2cSlave.h"

namespace kestrin::sim {

void I2cSlave::OnLineChange(const LineChange& change) {
    if (change.IsStart()) {
        // START or repeated START (S / Sr): SCL high, SDA falling. Any transfer in progress
        // ends here, and the next byte is an address.
        PullSda(false);
        state_ = State::Address;
        shift_ = 0;
        bits_ = 0;
        OnStart(change.timeNs);
    } else if (change.IsStop()) {
        // STOP (P): SCL high, SDA rising.
        PullSda(false);
        state_ = State::Idle;
        OnStop(change.timeNs);
    } else if (change.IsClockRise()) {
        OnClockRise(change);
    } else if (change.IsClockFall()) {
        OnClockFall(change);
    }
}

void I2cSlave::OnClockRise(const LineChange& change) {
    switch (state_) {
    case State::Address:
    case State::Receive:
        // Data bit: sampled while SCL rises, most significant first.
        if (bits_ < 8) {
            shift_ = static_cast<std::uint8_t>((shift_ << 1) | (change.sda ? 1 : 0));
            ++bits_;
        }
        break;
    case State::Transmit:
        ++bits_; // the master samples the bit we put on SDA
        break;
    case State::TransmitAck:
        masterAcked_ = !change.sda; // ACK = SDA low on the ninth clock
        break;
    case State::Idle:
    case State::AddressAck:
    case State::ReceiveAck:
        break;
    }
}

void I2cSlave::OnClockFall(const LineChange& change) {
    const std::int64_t now = change.timeNs;
    switch (state_) {
    case State::Address:
        if (bits_ < 8) break;
        if (OnAddress(shift_, now)) {
            reading_ = (shift_ & 1) != 0;
            PullSda(true); // ACK
            state_ = State::AddressAck;
        } else {
            state_ = State::Idle; // not for us, or busy: stay off the bus until the next start
        }
        break;
    case State::AddressAck:
        PullSda(false);
        OnByteDone(now);
        if (reading_) {
            BeginTransmit(now);
        } else {
            state_ = State::Receive;
            shift_ = 0;
            bits_ = 0;
        }
        break;
    case State::Receive:
        if (bits_ < 8) break;
        PullSda(OnWrite(shift_, now));
        state_ = State::ReceiveAck;
        break;
    case State::ReceiveAck:
        PullSda(false);
        OnByteDone(now);
        state_ = State::Receive;
        shift_ = 0;
        bits_ = 0;
        break;
    case State::Transmit:
        if (bits_ < 8) {
            DriveBit();
        } else {
            PullSda(false); // SDA belongs to the master for its acknowledge
            state_ = State::TransmitAck;
        }
        break;
    case State::TransmitAck:
        OnByteDone(now);
        if (masterAcked_) {
            BeginTransmit(now);
        } else {
            state_ = State::Idle; // NACK ends the read; the master sends stop or start next
        }
        break;
    case State::Idle:
        break;
    }
}

void I2cSlave::BeginTransmit(std::int64_t nowNs) {
    shift_ = OnRead(nowNs);
    bits_ = 0;
    state_ = State::Transmit;
    DriveBit();
}

void I2cSlave::DriveBit() {
    const bool one = (shift_ & (0x80 >> bits_)) != 0;
    PullSda(!one);
}

} // namespace kestrin::sim
