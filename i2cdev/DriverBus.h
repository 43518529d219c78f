#pragma once
// The i2c-dev requests' bus on Kestrin's driver: each transfer through bus::TransferMessages,
// with the adapter's timeout as the driver's stretch limit for its duration.

#include "bus/TPI2C.h"
#include "i2cdev/MessageBus.h"

#include <functional>

namespace kestrin::i2cdev {

class DriverBus final : public MessageBus {
  public:
    explicit DriverBus(bus::TPI2C& driver) : driver_(driver) {}

    BusReply Transfer(std::span<bus::I2cMessage> messages, std::int32_t clockLimitMs) override;

    /// Called once, the first time a transfer finds the lines held low or no port, so that
    /// its owner can say why (every later request gets EIO the same way).
    std::function<void()> OnFirstBusFault;

  private:
    bus::TPI2C& driver_;
    bool faultReported_ = false;
};

} // namespace kestrin::i2cdev
