#include "bus/TPI2C.h"

#include "bus/BusDelay.h"

#include <QTimer>

#include <algorithm>
#include <array>
#include <limits>

namespace kestrin::bus {

namespace {

constexpr std::uint16_t kSclWaitPumpAt = 30000;

/// Added to every clocked phase: where within a register access its effect lands varies by a
/// few nanoseconds (a port's bus cycle, the bench's own bookkeeping), and a phase must not
/// come out short by that much.
constexpr std::int64_t kEdgeMarginNs = 50;

/// The accesses TimeQuietAccesses times of each kind.
constexpr int kQuietAccesses = 4;

} // namespace

TPI2C::TPI2C(TPI2CServices services, QObject* owner)
    // The line log reads the driver's own monotonic clock, the one its delay floor and
    // stretch limit run on.
    : QObject(owner), services_(services),
      lineLog_(LineLog::kDefaultCapacity, [this] { return clock_->NowNs(); }) {
    if (services_.clock == nullptr) ownClock_ = std::make_unique<platform::SteadyMonotonicClock>();
    clock_ = services_.clock != nullptr ? services_.clock : ownClock_.get();
    port_ = TLptType::tlLPT1;
    portAdr_ = static_cast<std::int16_t>(GetLptBase(0));
    busActive_ = false;
    if (services_.calibration) {
        nsPerRound_ = services_.calibration->nsPerRound;
        SetDelayCount(services_.calibration->delayCount);
    } else {
        CalibrateDelay();
    }

    pollTimer_ = std::make_unique<QTimer>();
    pollTimer_->setTimerType(Qt::PreciseTimer);
    pollTimer_->setInterval(1);
    connect(pollTimer_.get(), &QTimer::timeout, this, [this] { ChargePumpTick(); });
    pollTimer_->start();

    initialPortValue0_ = 0xFF;
    initialPortValue2_ = 0xFF;
    map_ = platform::kDefaultSignalMap;
    SetPortValue0(initialPortValue0_);
    SetPortValue2(initialPortValue2_);
}

TPI2C::~TPI2C() {
    // The timer goes first so that no tick runs between the releases below.
    pollTimer_.reset();
    busActive_ = false;
    SdaHigh();
    SclHigh();
}

// ---- Port choice and registers -------------------------------------------------------------

std::uint16_t TPI2C::GetLptBase(std::uint8_t index) const {
    return index < 4 ? services_.port.GetLptBase(index) : 0;
}

std::uint8_t TPI2C::FindLptIndex(std::uint16_t adr) const {
    for (std::uint8_t i = 0; i < 4; ++i) {
        if (GetLptBase(i) == adr) return i;
    }
    return static_cast<std::uint8_t>(TLptType::tlUserDefined);
}

void TPI2C::SetPort(TLptType value) {
    if (value == port_) return;
    port_ = value;
    if (value != TLptType::tlUserDefined) {
        ForgetOutputs();
        portAdr_ = static_cast<std::int16_t>(GetLptBase(static_cast<std::uint8_t>(value)));
    }
}

void TPI2C::SetPortAdr(std::int16_t value) {
    // Another port's registers hold what was written there, not here.
    if (value != portAdr_) ForgetOutputs();
    portAdr_ = value;
    port_ = static_cast<TLptType>(FindLptIndex(static_cast<std::uint16_t>(value)));
}

std::uint16_t TPI2C::Register(std::uint16_t offset) const {
    // Port addresses are 16 bits wide; the sum wraps on purpose (0xFFFF + 2 is port 0x0001).
    return static_cast<std::uint16_t>(static_cast<std::uint16_t>(portAdr_) + offset);
}

std::uint8_t TPI2C::ReadPort0() {
    return portAdr_ != 0 ? services_.port.Read(Register(0)) : 0xFF;
}

std::uint8_t TPI2C::ReadPort2() {
    return portAdr_ != 0 ? services_.port.Read(Register(2)) : 0xFF;
}

void TPI2C::SetPortValue0(std::uint8_t value) {
    if (portAdr_ != 0) WriteRegister(0, value);
}

void TPI2C::SetPortValue2(std::uint8_t value) {
    if (portAdr_ != 0) WriteRegister(2, value);
}

void TPI2C::AfterLoad() {
    if (port_ != TLptType::tlUserDefined) {
        const auto adr = static_cast<std::int16_t>(GetLptBase(static_cast<std::uint8_t>(port_)));
        if (adr != portAdr_) ForgetOutputs();
        portAdr_ = adr;
    }
    if (portAdr_ != 0) WriteRegister(0, 0xFF);
}

// ---- Register primitives -------------------------------------------------------------------

namespace {

bool IsOutputRegister(std::uint16_t offset) {
    return offset == 0 || offset == 2;
}

/// The level a register value gives a line entry: released (high) when the write of a high
/// level would leave the value as it is.
bool LevelIn(const platform::LineEntry& entry, std::uint8_t value) {
    return entry.Inverted ? (value & entry.Mask) == 0 : (value & entry.Mask) == entry.Mask;
}

} // namespace

std::uint8_t TPI2C::BaseValue(std::uint16_t offset) {
    if (!IsOutputRegister(offset)) return services_.port.Read(Register(offset));
    std::optional<std::uint8_t>& kept = outputs_[offset];
    if (!kept) kept = services_.port.Read(Register(offset));
    return *kept;
}

std::int64_t TPI2C::WaitUntil(std::int64_t ns) {
    std::int64_t now = clock_->NowNs();
    while (now < ns)
        now = clock_->NowNs();
    return now;
}

namespace {

void KeepShortest(std::optional<std::int64_t>& shortestNs, std::int64_t tookNs) {
    if (!shortestNs || tookNs < *shortestNs) shortestNs = tookNs;
}

} // namespace

std::int64_t TPI2C::AccessMoment(std::int64_t beforeNs, std::int64_t afterNs,
                                 std::optional<std::int64_t>& shortestNs) {
    KeepShortest(shortestNs, afterNs - beforeNs);
    // Every access reaches the wire at the same point of its course (a port's I/O cycle; the
    // bench acts as its access time ends), so its end less the shortest access is where the
    // wire moved less the part of an access before that point: the same for every edge, so it
    // cancels between two. A delay keeps this: one before that point moves the wire and the
    // end alike, one after it only the end, and the phase the edge opens only grows. So an
    // access that took long needs no rule of its own; counting it from its end would only add
    // up to one access time to a phase. What the rule needs is a shortest no longer than an
    // access that nothing delays, which TimeQuietAccesses gives before the first edge.
    return afterNs - *shortestNs;
}

void TPI2C::TimeQuietAccesses() {
    // The first accesses of a run are slow (cold caches), and their shortest would be too
    // long for the rule above: it would place an edge early by up to their delay. Writing the
    // data latch with what it holds and reading the SCL sense register change nothing on the
    // wire and cost, at the least, what every write and read on this port costs; of a few in
    // a row all but the first are warm.
    const std::uint8_t data = BaseValue(0);
    const bool readsScl = map_.SclIn.Mask != 0;
    for (int i = 0; i < kQuietAccesses; ++i) {
        const std::int64_t start = clock_->NowNs();
        services_.port.Write(Register(0), data);
        const std::int64_t written = clock_->NowNs();
        KeepShortest(shortestWriteNs_, written - start);
        if (readsScl) {
            services_.port.Read(Register(map_.SclIn.PortAdr));
            KeepShortest(shortestReadNs_, clock_->NowNs() - written);
        }
    }
}

void TPI2C::WriteRegister(std::uint16_t offset, std::uint8_t value) {
    const bool sclWas = sclWritten_;
    const bool sdaWas = sdaWritten_;
    const bool sclNow = map_.SclOut.PortAdr == offset ? LevelIn(map_.SclOut, value) : sclWas;
    const bool sdaNow = map_.SdaOut.PortAdr == offset ? LevelIn(map_.SdaOut, value) : sdaWas;
    const bool edge = sclNow != sclWas || sdaNow != sdaWas;
    // While the port still holds what it held before this write.
    if (Clocked() && edge && !shortestWriteNs_) TimeQuietAccesses();
    sclWritten_ = sclNow;
    sdaWritten_ = sdaNow;
    if (IsOutputRegister(offset)) outputs_[offset] = value;
    if (!Clocked() || !edge) {
        services_.port.Write(Register(offset), value);
        return;
    }

    // An SDA change is a start or a stop only while SCL stays high through it.
    const std::optional<BusEdge> sclEdge =
        sclNow == sclWas ? std::nullopt
                         : std::optional(sclNow ? BusEdge::SclRise : BusEdge::SclFall);
    std::optional<BusEdge> sdaEdge;
    if (sdaNow != sdaWas) {
        sdaEdge = !(sclWas && sclNow) ? BusEdge::SdaWhileSclLow
                  : sdaNow            ? BusEdge::Stop
                                      : BusEdge::Start;
    }
    std::int64_t earliest = std::numeric_limits<std::int64_t>::min();
    if (sclEdge) earliest = std::max(earliest, pacer_.EarliestNs(*sclEdge));
    if (sdaEdge) earliest = std::max(earliest, pacer_.EarliestNs(*sdaEdge));
    const std::int64_t before = WaitUntil(earliest + kEdgeMarginNs);
    services_.port.Write(Register(offset), value);
    const std::int64_t at = AccessMoment(before, clock_->NowNs(), shortestWriteNs_);
    if (sclEdge) pacer_.Mark(*sclEdge, at);
    if (sdaEdge) pacer_.Mark(*sdaEdge, at);
    lastEdgeNs_ = at;
}

void TPI2C::WriteLine(LoggedLine line, const platform::LineEntry& entry, bool high) {
    // Without a port nothing may touch I/O ports 0 to 2.
    if (portAdr_ == 0) return;
    // Touch only the line's bits; the rest keep what the driver last wrote there.
    const std::uint8_t value = BaseValue(entry.PortAdr);
    WriteRegister(entry.PortAdr, high != entry.Inverted
                                     ? static_cast<std::uint8_t>(value | entry.Mask)
                                     : static_cast<std::uint8_t>(value & ~entry.Mask));
    lineLog_.Record(line, false, high);
}

bool TPI2C::SampleLine(LoggedLine line, const platform::LineEntry& entry) {
    // No port: nothing holds the lines up, so they count as low and the bus check says so.
    if (portAdr_ == 0) return false;
    const std::uint8_t value = services_.port.Read(Register(entry.PortAdr));
    const bool level = ((value & entry.Mask) == entry.Mask) != entry.Inverted;
    lineLog_.Record(line, true, level);
    return level;
}

// ---- Timing ----------------------------------------------------------------------------------

void TPI2C::BusDelay() {
    // A negative count would mean 2^32 rounds and freeze the bus; it delays as 0.
    if (delayCount_ <= 0) return;
    const auto rounds = static_cast<std::uint32_t>(delayCount_);
    if (delayFloorNs_ == 0) {
        DelayLoop(rounds);
        return;
    }
    // The loop gives the delay its length. A loop that runs faster than it did at the
    // calibration (a processor that was shared then and runs free now, or speeds up) would
    // leave the delay shorter than the bus allows, so the clock holds it to the floor.
    const std::int64_t start = clock_->NowNs();
    DelayLoop(rounds);
    while (clock_->NowNs() - start < delayFloorNs_) {
    }
}

void TPI2C::SetDelayCount(std::int32_t value) {
    delayCount_ = value;
    delayFloorNs_ = DelayFloorNs(value, nsPerRound_);
}

void TPI2C::CalibrateDelay() {
    const DelayCalibration calibration = CalibrateDelayLoop(services_.ticks);
    nsPerRound_ = calibration.nsPerRound;
    SetDelayCount(calibration.delayCount);
}

void TPI2C::SetSpeed(BusSpeed speed) {
    speed_ = speed;
    // Edges of the other timing say nothing about this one's phases; a transfer is never
    // running here, as the bus check that opens the next one restores the lines.
    pacer_ = EdgePacer(ModeOf(speed));
}

void TPI2C::Pause() {
    if (!Clocked()) BusDelay();
}

void TPI2C::ChargePumpTick() {
    if (map_.ChargePump.Mask != 0 && portAdr_ != 0) {
        const auto value =
            static_cast<std::uint8_t>(BaseValue(map_.ChargePump.PortAdr) ^ map_.ChargePump.Mask);
        WriteRegister(map_.ChargePump.PortAdr, value);
        lineLog_.Record(LoggedLine::ChargePump, false, (value & map_.ChargePump.Mask) != 0);
    }
    if (OnPoll) OnPoll(this);
}

// ---- Line operations -----------------------------------------------------------------------

void TPI2C::SdaHigh() {
    WriteLine(LoggedLine::Sda, map_.SdaOut, true);
    Pause();
}

void TPI2C::SdaLow() {
    WriteLine(LoggedLine::Sda, map_.SdaOut, false);
    Pause();
}

void TPI2C::SclLow() {
    WriteLine(LoggedLine::Scl, map_.SclOut, false);
    Pause();
}

ClockWait TPI2C::SclHigh() {
    WriteLine(LoggedLine::Scl, map_.SclOut, true);
    if (portAdr_ == 0) return ClockWait::High; // no line to wait for
    const bool clocked = Clocked();
    // A device may stretch the clock: wait without limit, serving the window now and then so
    // that Cancel can end the wait. The counter wraps and is never reset.
    std::uint16_t k = 0;
    std::optional<std::int64_t> heldSinceNs;
    for (bool first = true;; first = false) {
        if (clocked) {
            // The high phase counts from the sample that saw SCL high, so a stretching device
            // or a slow rise only lengthens the low phase. A rise the first sample confirms
            // came with the write, like every other edge: the clock period counts from there.
            if (map_.SclIn.Mask == 0) return ClockWait::High;
            if (!shortestReadNs_) TimeQuietAccesses();
            const std::int64_t before = clock_->NowNs();
            const bool high = SampleLine(LoggedLine::Scl, map_.SclIn);
            const std::int64_t at = AccessMoment(before, clock_->NowNs(), shortestReadNs_);
            if (high) {
                pacer_.MarkSclHigh(at, first);
                return ClockWait::High;
            }
        } else if (ReadScl()) {
            return ClockWait::High;
        }
        if (!busActive_) return ClockWait::Cancelled;
        if (stretchLimitMs_ > 0 && StretchLimitReached(heldSinceNs)) return ClockWait::Held;
        k = static_cast<std::uint16_t>(k + 1);
        if (k == kSclWaitPumpAt) services_.pump.ProcessPendingMessages();
    }
}

bool TPI2C::StretchLimitReached(std::optional<std::int64_t>& heldSinceNs) {
    const std::int64_t now = clock_->NowNs();
    if (!heldSinceNs) {
        heldSinceNs = now;
        return false;
    }
    if (now - *heldSinceNs < std::int64_t{stretchLimitMs_} * 1000000) return false;
    CancelTransfer();
    clockHeld_ = true;
    if (OnClockHeld) OnClockHeld(this);
    return true;
}

bool TPI2C::ReadSda() {
    if (Clocked()) {
        // A line the driver just released needs its rise time before it reads high.
        WaitUntil(lastEdgeNs_ + RiseTimeNs(ModeOf(speed_)));
    } else {
        BusDelay();
    }
    return SampleLine(LoggedLine::Sda, map_.SdaIn);
}

bool TPI2C::SampleSda() {
    return SampleLine(LoggedLine::Sda, map_.SdaIn);
}

bool TPI2C::ReadScl() {
    if (Clocked()) {
        WaitUntil(lastEdgeNs_ + RiseTimeNs(ModeOf(speed_)));
    } else {
        BusDelay();
    }
    // Not all adapters have an SCL sense line: then SCL is taken to follow its output.
    if (map_.SclIn.Mask == 0) return true;
    return SampleLine(LoggedLine::Scl, map_.SclIn);
}

// ---- Bus-level operations ------------------------------------------------------------------

bool TPI2C::CheckBus() {
    busActive_ = false;
    clockHeld_ = false;
    SetPortValue0(initialPortValue0_);
    SetPortValue2(initialPortValue2_);
    SdaHigh();
    SclHigh();
    const bool sdaOk = ReadSda();
    const bool sclOk = ReadScl();
    const bool result = sdaOk && sclOk;
    busActive_ = true;

    if (errorLabel_ == nullptr) return result;
    if (result) {
        errorLabel_->SetCaption(kBusOkText);
        return true;
    }
    errorLabel_->SetCaption(kBusErrorText);
    if (!sdaOk) errorLabel_->SetCaption(errorLabel_->Caption() + kSdaLowText);
    if (!sclOk) errorLabel_->SetCaption(errorLabel_->Caption() + kSclLowText);

    // BeepCount + 2 beeps, in 16-bit arithmetic: -1 gives one, -2 and below none.
    const auto n = static_cast<std::int16_t>(beepCount_ + 1);
    if (n >= 0) {
        for (int i = 0; i <= n; ++i)
            services_.beeper.Beep();
    }
    return false;
}

void TPI2C::StartCondition() {
    SdaHigh();
    SclHigh();
    SdaLow();
    SclLow();
}

void TPI2C::StopCondition() {
    SclLow();
    SdaLow();
    SclHigh();
    SdaHigh();
}

bool TPI2C::SendByte(std::uint8_t value) {
    for (int bit = 7; bit >= 0; --bit) {
        if ((value >> bit) & 1) {
            SdaHigh();
        } else {
            SdaLow();
        }
        SclHigh();
        SclLow();
    }
    SdaHigh(); // release SDA for the acknowledge
    SclHigh();
    // After a cancel no acknowledge counts, and SDA is not even sampled. The sample needs no
    // delay of its own: SCL's high phase has had its delay, or its wait, in SclHigh. So the
    // acknowledge is a bit of three delays like the data bits, and a byte costs 27.
    const bool ack = busActive_ ? !SampleSda() : false;
    SclLow();
    return ack;
}

std::uint8_t TPI2C::ReceiveByte(bool last) {
    const std::uint8_t value = ReceiveBits();
    AnswerReceivedByte(last);
    return value;
}

std::uint8_t TPI2C::ReceiveBits() {
    // SCL is low here after every byte, and SDA released after every read's first SdaHigh;
    // a write that moves neither line needs no delay after it.
    const bool sclWasLow = !sclWritten_;
    WriteLine(LoggedLine::Scl, map_.SclOut, false);
    if (!sclWasLow) Pause();
    // Each bit is shaped like a sent 1: SDA released (and a delay for the device's data to
    // set up), a delay of SCL high, the sample, SCL low. Nine bits of three delays: 27.
    std::uint8_t value = 0;
    for (int i = 0; i < 8; ++i) {
        if (i == 0) {
            SdaHigh(); // hand SDA to the device
        } else {
            Pause();
        }
        SclHigh();
        value = static_cast<std::uint8_t>(value << 1);
        if (SampleSda()) value |= 1;
        SclLow();
    }
    return value;
}

void TPI2C::AnswerReceivedByte(bool last) {
    if (last) {
        SdaHigh();
    } else {
        SdaLow();
    }
    SclHigh();
    SclLow();
    // The release's delay is the next bit's: the next byte's first SdaHigh, or the stop's
    // first SclLow.
    WriteLine(LoggedLine::Sda, map_.SdaOut, true);
}

// ---- Transfers -----------------------------------------------------------------------------

namespace {

bool Fits(std::int16_t count, std::size_t size) {
    return count <= 0 || static_cast<std::size_t>(count) <= size;
}

} // namespace

bool TPI2C::BeginTransfer() {
    if (!CheckBus() || portAdr_ == 0) return false;
    StartCondition();
    return true;
}

bool TPI2C::WriteBlock(std::uint8_t adr, std::span<const std::uint8_t> subAdr, std::int16_t count,
                       std::span<const std::uint8_t> data) {
    const TransferScope transfer(*this);
    if (!Fits(count, data.size()) || !BeginTransfer()) return false;
    bool result = false;
    if (SendByte(adr)) {
        for (const std::uint8_t byte : subAdr)
            SendByte(byte);
        for (std::int16_t i = 0; i < count; ++i)
            SendByte(data[static_cast<std::size_t>(i)]);
        result = true;
    }
    StopCondition();
    return result;
}

bool TPI2C::ReadBlock(std::uint8_t adr, std::span<const std::uint8_t> subAdr, std::int16_t count,
                      std::span<std::uint8_t> data) {
    const TransferScope transfer(*this);
    if (!Fits(count, data.size()) || !BeginTransfer()) return false;
    if (SendByte(adr)) {
        for (const std::uint8_t byte : subAdr)
            SendByte(byte);
        StartCondition();
    }
    // The read address follows even an unacknowledged write address, as the device may have
    // missed only the first byte.
    bool result = false;
    if (SendByte(static_cast<std::uint8_t>(adr + 1))) {
        SdaHigh();
        for (std::int16_t i = 0; i < count; ++i) {
            data[static_cast<std::size_t>(i)] = ReceiveByte(i == count - 1);
        }
        result = true;
    }
    StopCondition();
    return result;
}

namespace {

/// A 16-bit sub-address goes high byte first.
std::array<std::uint8_t, 2> HighThenLow(std::uint16_t subAdr) {
    return {static_cast<std::uint8_t>(subAdr >> 8), static_cast<std::uint8_t>(subAdr & 0xFF)};
}

} // namespace

bool TPI2C::WriteBytes(std::uint8_t adr, std::uint8_t subAdr, std::int16_t count,
                       std::span<const std::uint8_t> data) {
    return WriteBlock(adr, std::span(&subAdr, 1), count, data);
}

bool TPI2C::WriteBytes16(std::uint8_t adr, std::uint16_t subAdr, std::int16_t count,
                         std::span<const std::uint8_t> data) {
    return WriteBlock(adr, HighThenLow(subAdr), count, data);
}

bool TPI2C::ReadBytes(std::uint8_t adr, std::uint8_t subAdr, std::int16_t count,
                      std::span<std::uint8_t> data) {
    return ReadBlock(adr, std::span(&subAdr, 1), count, data);
}

bool TPI2C::ReadBytes16(std::uint8_t adr, std::uint16_t subAdr, std::int16_t count,
                        std::span<std::uint8_t> data) {
    return ReadBlock(adr, HighThenLow(subAdr), count, data);
}

void TPI2C::ExecuteCommands(std::int16_t count, std::span<const TBusCmd> cmds,
                            std::span<TBusCmd> results) {
    const TransferScope transfer(*this);
    if (!Fits(count, cmds.size()) || !Fits(count, results.size())) return;
    const auto n = static_cast<std::size_t>(count > 0 ? count : 0);
    for (std::size_t i = 0; i < n; ++i)
        results[i] = cmds[i];
    if (!CheckBus() || portAdr_ == 0) return;

    for (std::size_t i = 0; i < n; ++i) {
        const TBusCmd cmd = cmds[i];
        const bool lastWord = i + 1 == n;
        if (cmd & bcStart) StartCondition();
        if (cmd & bcRead) {
            SdaHigh();
            TBusCmd result = static_cast<TBusCmd>(results[i] & ~0x00FF);
            result = static_cast<TBusCmd>(result | ReceiveByte(lastWord));
            // The driver acknowledges every received byte but the one in the last word.
            result = lastWord ? static_cast<TBusCmd>(result & ~bcAck)
                              : static_cast<TBusCmd>(result | bcAck);
            results[i] = result;
        } else {
            const bool ack = SendByte(static_cast<std::uint8_t>(cmd & 0xFF));
            results[i] = ack ? static_cast<TBusCmd>(results[i] | bcAck)
                             : static_cast<TBusCmd>(results[i] & ~bcAck);
        }
        if (cmd & bcStop) StopCondition();
    }
}

bool TPI2C::ProbeAddress(std::uint8_t adr) {
    const TransferScope transfer(*this);
    if (!BeginTransfer()) return false;
    const bool result = SendByte(adr);
    StopCondition();
    return result;
}

BusRecovery TPI2C::RecoverBus() {
    const TransferScope transfer(*this);
    BusRecovery r;
    if (portAdr_ == 0) {
        r.noPort = true;
        return r;
    }
    // Sample only: a clock held low is reported, not waited for.
    const bool wasActive = busActive_;
    busActive_ = false;
    SetPortValue0(initialPortValue0_);
    SetPortValue2(initialPortValue2_);
    SdaHigh();
    SclHigh();
    bool sclHigh = ReadScl();
    bool sdaHigh = ReadSda();
    // Each fall of SCL moves the device on by one bit; it lets go of SDA at the end of its
    // byte, or at a 1 bit, while SCL is low.
    while (sclHigh && !sdaHigh && r.clocks < kRecoveryClocks) {
        SclLow();
        SclHigh();
        ++r.clocks;
        sclHigh = ReadScl();
        sdaHigh = ReadSda();
    }
    // The stop ends whatever the devices took the clocks for.
    if (sclHigh) StopCondition();
    r.sdaHigh = ReadSda();
    r.sclHigh = ReadScl();
    busActive_ = wasActive;
    return r;
}

} // namespace kestrin::bus
