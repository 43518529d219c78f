#pragma once
// A tiny bit-banging I2C master for the bench tests: it reaches the bench only through the port
// interface and a signal map, with the driver's read-modify-write rule, on a manual clock.

#include "sim/BenchClock.h"

#include "platform/PortIo.h"
#include "platform/SignalMap.h"

#include <cstdint>
#include <vector>

namespace kestrin::sim::test {

class TestMaster {
  public:
    TestMaster(platform::PortIo& port, ManualBenchClock& clock,
               platform::SignalMap map = platform::kPhilipsStandardMap, std::uint16_t base = 0x378,
               std::int64_t stepNs = 5000)
        : port_(port), clock_(clock), map_(map), base_(base), stepNs_(stepNs) {}

    // Raw line writes without any wait, for tests that script the timing themselves.
    void SetSda(bool high) { WriteLine(map_.SdaOut, high); }
    void SetScl(bool high) { WriteLine(map_.SclOut, high); }
    bool SampleSda() { return SampleLine(map_.SdaIn); }
    bool SampleScl() { return map_.SclIn.Mask == 0 || SampleLine(map_.SclIn); }
    void Wait() { clock_.Advance(stepNs_); }

    void SdaHigh() {
        SetSda(true);
        Wait();
    }
    void SdaLow() {
        SetSda(false);
        Wait();
    }
    void SclLow() {
        SetScl(false);
        Wait();
    }
    /// Releases SCL and waits (1 us per poll) while a device holds it; false if it never rose.
    bool SclHigh(int maxPolls = 100000) {
        SetScl(true);
        Wait();
        for (int i = 0; i < maxPolls; ++i) {
            if (SampleScl()) return true;
            clock_.AdvanceUs(1);
        }
        return false;
    }

    void Start() {
        SdaHigh();
        SclHigh();
        SdaLow();
        SclLow();
    }
    void Stop() {
        SclLow();
        SdaLow();
        SclHigh();
        SdaHigh();
    }

    /// True when the device acknowledged.
    bool Send(std::uint8_t value) {
        for (int bit = 7; bit >= 0; --bit) {
            SetSda(((value >> bit) & 1) != 0);
            Wait();
            SclHigh();
            SclLow();
        }
        SdaHigh();
        SclHigh();
        const bool ack = !SampleSda();
        SclLow();
        return ack;
    }

    std::uint8_t Receive(bool ack) {
        SdaHigh();
        std::uint8_t value = 0;
        for (int i = 0; i < 8; ++i) {
            SclHigh();
            value = static_cast<std::uint8_t>((value << 1) | (SampleSda() ? 1 : 0));
            SclLow();
        }
        SetSda(!ack);
        Wait();
        SclHigh();
        SclLow();
        SdaHigh();
        return value;
    }

    /// S adr bytes... P; true when every byte was acknowledged.
    bool Write(std::uint8_t adr, const std::vector<std::uint8_t>& bytes) {
        Start();
        bool ok = Send(adr);
        for (std::uint8_t b : bytes)
            ok = Send(b) && ok;
        Stop();
        return ok;
    }
    /// S adr+1, count bytes (the last not acknowledged), P. Empty if the address was refused.
    std::vector<std::uint8_t> Read(std::uint8_t adr, int count) {
        Start();
        std::vector<std::uint8_t> data;
        if (Send(static_cast<std::uint8_t>(adr | 1))) {
            for (int i = 0; i < count; ++i)
                data.push_back(Receive(i + 1 < count));
        }
        Stop();
        return data;
    }
    /// S adr word... Sr adr+1 count bytes P.
    std::vector<std::uint8_t> ReadAt(std::uint8_t adr, const std::vector<std::uint8_t>& word,
                                     int count) {
        Start();
        std::vector<std::uint8_t> data;
        bool ok = Send(adr);
        for (std::uint8_t b : word)
            ok = Send(b) && ok;
        Start();
        if (ok && Send(static_cast<std::uint8_t>(adr | 1))) {
            for (int i = 0; i < count; ++i)
                data.push_back(Receive(i + 1 < count));
        }
        Stop();
        return data;
    }
    bool Probe(std::uint8_t adr) {
        Start();
        const bool ack = Send(adr);
        Stop();
        return ack;
    }

  private:
    std::uint16_t Register(const platform::LineEntry& e) const {
        return static_cast<std::uint16_t>(base_ + e.PortAdr);
    }
    void WriteLine(const platform::LineEntry& e, bool high) {
        const std::uint8_t value = port_.Read(Register(e));
        const bool set = high != e.Inverted;
        port_.Write(Register(e), set ? static_cast<std::uint8_t>(value | e.Mask)
                                     : static_cast<std::uint8_t>(value & ~e.Mask));
    }
    bool SampleLine(const platform::LineEntry& e) {
        const bool raw = (port_.Read(Register(e)) & e.Mask) == e.Mask;
        return raw != e.Inverted;
    }

    platform::PortIo& port_;
    ManualBenchClock& clock_;
    platform::SignalMap map_;
    std::uint16_t base_;
    std::int64_t stepNs_;
};

} // namespace kestrin::sim::test
