#pragma once
// The I2C bus driver: a bit-banging master on a PC parallel port, through a signal map.

#include "bus/BusDelay.h"
#include "bus/BusPacing.h"
#include "bus/BusRecovery.h"
#include "bus/BusSpeed.h"
#include "bus/LineLog.h"
#include "platform/PortIo.h"
#include "platform/Services.h"
#include "platform/SignalMap.h"

#include <QObject>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>

class QTimer;

namespace kestrin::bus {

/// The port choice: the first to fourth parallel port the system lists, or a typed address.
enum class TLptType : std::uint8_t {
    tlLPT1 = 0,
    tlLPT2 = 1,
    tlLPT3 = 2,
    tlLPT4 = 3,
    tlUserDefined = 4
};

/// A command word: one byte on the bus with its conditions.
using TBusCmd = std::uint16_t;
inline constexpr TBusCmd bcStart = 0x0100;
inline constexpr TBusCmd bcRead = 0x0200;
inline constexpr TBusCmd bcAck = 0x0400;
inline constexpr TBusCmd bcStop = 0x0800;

/// The services the driver borrows from its owner; all must outlive the driver.
struct TPI2CServices {
    platform::PortIo& port;
    platform::TickCounter& ticks;
    platform::Beeper& beeper;
    platform::MessagePump& pump;
    /// The clock that holds each delay to its floor, places each edge in clocked timing and
    /// times the stretch limit; nullptr for the system's monotonic clock.
    platform::MonotonicClock* clock = nullptr;
    /// A calibration to take instead of measuring one at construction (which blocks for at
    /// least 300 ms): for a driver that runs clocked or with a given count from the start.
    std::optional<DelayCalibration> calibration = std::nullopt;
};

/// How the wait for SCL to rise ended.
enum class ClockWait : std::uint8_t {
    /// SCL reads high (or has no sense line, or there is no port to wait on).
    High,
    /// The operation was cancelled, or none is armed (as in the bus check): SCL was sampled
    /// once more and may still be low.
    Cancelled,
    /// SCL stayed low past the stretch limit; the wait cancelled the running operation.
    Held,
};

/// The status texts of the bus check.
inline constexpr const char* kBusOkText = "I2C ok.";
inline constexpr const char* kBusErrorText = "I2C Error:";
inline constexpr const char* kSdaLowText = "SDA low ";
inline constexpr const char* kSclLowText = "SCL low ";

class TPI2C : public QObject {
    Q_OBJECT

  public:
    /// Calibrates the delay (blocking for at least 300 ms on a real clock) unless the services
    /// bring a calibration, starts the 1 ms poll timer, takes the default map and writes 0xFF
    /// to BaseAdr+0 and BaseAdr+2. The bus runs on the delay loop until SetSpeed says otherwise.
    explicit TPI2C(TPI2CServices services, QObject* owner = nullptr);
    /// Stops the timer first, then releases both lines.
    ~TPI2C() override;

    TPI2C(const TPI2C&) = delete;
    TPI2C& operator=(const TPI2C&) = delete;

    // Port choice and registers.
    std::uint16_t GetLptBase(std::uint8_t index) const;
    std::uint8_t FindLptIndex(std::uint16_t adr) const;
    TLptType Port() const { return port_; }
    void SetPort(TLptType value);
    std::int16_t PortAdr() const { return portAdr_; }
    void SetPortAdr(std::int16_t value);
    std::uint8_t ReadPort0();
    std::uint8_t ReadPort2();
    void SetPortValue0(std::uint8_t value);
    void SetPortValue2(std::uint8_t value);
    std::uint8_t PortValue0() { return ReadPort0(); }
    std::uint8_t PortValue2() { return ReadPort2(); }
    /// Re-resolves a stored LPT choice against this machine's table, as after loading.
    void AfterLoad();

    // Plain properties: writing one only stores it.
    std::function<void(TPI2C* sender)> OnPoll;
    platform::StatusLabel* ErrorLabel() const { return errorLabel_; }
    void SetErrorLabel(platform::StatusLabel* label) { errorLabel_ = label; }
    std::int32_t DelayCount() const { return delayCount_; }
    /// Also sets the delay's floor: the time `value` rounds took at the last calibration.
    void SetDelayCount(std::int32_t value);
    std::int16_t BeepCount() const { return beepCount_; }
    void SetBeepCount(std::int16_t value) { beepCount_ = value; }
    std::uint8_t InitialPortValue0() const { return initialPortValue0_; }
    void SetInitialPortValue0(std::uint8_t value) { initialPortValue0_ = value; }
    std::uint8_t InitialPortValue2() const { return initialPortValue2_; }
    void SetInitialPortValue2(std::uint8_t value) { initialPortValue2_ = value; }

    // The signal map, as a whole and entry by entry.
    const platform::SignalMap& SignalMap() const { return map_; }
    void SetSignalMap(const platform::SignalMap& map) { map_ = map; }

#define KESTRIN_LINE_ENTRY_PROPERTIES(Name, Field)                                                 \
    std::uint16_t Name##PortAdr() const {                                                          \
        return map_.Field.PortAdr;                                                                 \
    }                                                                                              \
    void Set##Name##PortAdr(std::uint16_t v) {                                                     \
        map_.Field.PortAdr = v;                                                                    \
    }                                                                                              \
    std::uint8_t Name##Mask() const {                                                              \
        return map_.Field.Mask;                                                                    \
    }                                                                                              \
    void Set##Name##Mask(std::uint8_t v) {                                                         \
        map_.Field.Mask = v;                                                                       \
    }                                                                                              \
    bool Name##Inverted() const {                                                                  \
        return map_.Field.Inverted;                                                                \
    }                                                                                              \
    void Set##Name##Inverted(bool v) {                                                             \
        map_.Field.Inverted = v;                                                                   \
    }
    KESTRIN_LINE_ENTRY_PROPERTIES(SclIn, SclIn)
    KESTRIN_LINE_ENTRY_PROPERTIES(SclOut, SclOut)
    KESTRIN_LINE_ENTRY_PROPERTIES(SdaIn, SdaIn)
    KESTRIN_LINE_ENTRY_PROPERTIES(SdaOut, SdaOut)
    KESTRIN_LINE_ENTRY_PROPERTIES(ChargePump, ChargePump)
#undef KESTRIN_LINE_ENTRY_PROPERTIES

    // Timing.
    /// The delay loop (the default), or clocked timing: each edge as soon as the minimum of
    /// the phase before it has passed on the clock, the SCL high phase counted from when SCL
    /// reads high. Clocked timing needs no calibration and ignores DelayCount().
    BusSpeed Speed() const {
        return speed_;
    }
    void SetSpeed(BusSpeed speed);
    /// Sets DelayCount() to the measured rounds of the delay loop per 5 µs, plus one, and
    /// keeps how long one round took for the delay's floor.
    void CalibrateDelay();
    void ChargePumpTick();
    /// DelayCount() rounds of the delay loop, and never less time than those rounds took at
    /// the calibration. 0 delays nothing and reads no clock.
    void BusDelay();
    /// How long a device may hold SCL low before the running transfer is cancelled; 0 (the
    /// default) waits without limit.
    std::int32_t StretchLimitMs() const {
        return stretchLimitMs_;
    }
    void SetStretchLimitMs(std::int32_t ms) {
        stretchLimitMs_ = ms > 0 ? ms : 0;
    }
    /// Called when the stretch limit has cancelled a transfer, inside the clock wait.
    std::function<void(TPI2C* sender)> OnClockHeld;
    /// True when the stretch limit cancelled the operation that runs (or ran last): a byte
    /// that then went unacknowledged was never answered, not refused. The bus check clears it.
    bool ClockHeld() const {
        return clockHeld_;
    }

    // Line operations.
    void SdaHigh();
    void SdaLow();
    ClockWait SclHigh();
    void SclLow();
    bool ReadSda();
    bool ReadScl();

    // Bus-level operations.
    void CancelTransfer() {
        busActive_ = false;
    }
    bool CheckBus();
    void StartCondition();
    void StopCondition();
    bool SendByte(std::uint8_t value);
    std::uint8_t ReceiveByte(bool last);
    /// ReceiveByte in its two halves, for a master that decides on the answer only once it
    /// has seen the byte (the count of an SMBus block read): the eight data bits, then the
    /// acknowledge (or, for the last byte, none).
    std::uint8_t ReceiveBits();
    void AnswerReceivedByte(bool last);

    // Transfers. True means the address that opens the data phase was acknowledged. A count
    // larger than the span is refused (false, no bus traffic).
    bool WriteBytes(std::uint8_t adr, std::uint8_t subAdr, std::int16_t count,
                    std::span<const std::uint8_t> data);
    bool WriteBytes16(std::uint8_t adr, std::uint16_t subAdr, std::int16_t count,
                      std::span<const std::uint8_t> data);
    bool ReadBytes(std::uint8_t adr, std::uint8_t subAdr, std::int16_t count,
                   std::span<std::uint8_t> data);
    bool ReadBytes16(std::uint8_t adr, std::uint16_t subAdr, std::int16_t count,
                     std::span<std::uint8_t> data);
    /// Runs a list of command words; the outcome is in `results`. A count larger than either
    /// span is refused and leaves `results` untouched.
    void ExecuteCommands(std::int16_t count, std::span<const TBusCmd> cmds,
                         std::span<TBusCmd> results);
    bool ProbeAddress(std::uint8_t adr);
    /// Frees a bus that a device stopped in the middle of a read holds: with SCL high, pulses
    /// SCL until SDA reads high (nine times at most), then sends a stop. Only ever run on
    /// request; it samples SCL and never waits for a stretched clock. No status text, no beep.
    BusRecovery RecoverBus();

    /// True while a transfer may wait for a stretched clock and sample acknowledges.
    bool BusActive() const {
        return busActive_;
    }
    /// True while a transfer, a probe or a command list runs. Window messages served inside a
    /// clock-stretch wait can see it and keep from starting a transfer inside the running one.
    bool Transferring() const {
        return transferDepth_ > 0;
    }

    /// Marks one bus operation from its bus check to its stop, for observers of Transferring():
    /// every transfer of the driver's own holds one, and so does one built from its bus-level
    /// operations (MessageTransfer).
    class TransferScope {
      public:
        explicit TransferScope(TPI2C& driver) : driver_(driver) {
            if (driver_.transferDepth_++ == 0) emit driver_.TransferStarted();
        }
        ~TransferScope() {
            if (--driver_.transferDepth_ == 0) emit driver_.TransferEnded();
        }
        TransferScope(const TransferScope&) = delete;
        TransferScope& operator=(const TransferScope&) = delete;

      private:
        TPI2C& driver_;
    };

    /// Every line written and sampled, with its time, while its owner has it switched on
    /// (it starts off, and then costs one flag test per line operation).
    LineLog& Log() {
        return lineLog_;
    }

  signals:
    void TransferStarted();
    void TransferEnded();

  private:
    std::uint16_t Register(std::uint16_t offset) const;
    /// What the register at `offset` holds for a write of one line: the value last written
    /// to an output register (BaseAdr+0 or +2), read once while not known; any other
    /// register is read each time, as its read-back is all there is.
    std::uint8_t BaseValue(std::uint16_t offset);
    /// Writes a whole register, keeps it when it is an output register, and in clocked
    /// timing first waits until every line edge the write makes may come, and notes when
    /// it came.
    void WriteRegister(std::uint16_t offset, std::uint8_t value);
    /// Forgets every kept register value and the port's access times, as after a change of
    /// port.
    void ForgetOutputs() {
        outputs_ = {};
        shortestWriteNs_.reset();
        shortestReadNs_.reset();
    }
    bool Clocked() const {
        return speed_ != BusSpeed::DelayLoop && portAdr_ != 0;
    }
    /// The delay of a line operation: BusDelay on the delay loop, nothing when clocked (the
    /// next edge waits for itself).
    void Pause();
    /// Reads the clock until it shows `ns` or later; returns the last reading.
    std::int64_t WaitUntil(std::int64_t ns);
    /// The moment an access that ran from `beforeNs` to `afterNs` reached the wire, on the
    /// scale of the accesses' beginnings: its end less the shortest access of its kind, which
    /// it updates.
    static std::int64_t AccessMoment(std::int64_t beforeNs, std::int64_t afterNs,
                                     std::optional<std::int64_t>& shortestNs);
    /// Times a few accesses of the port that change nothing, so that the shortest write and
    /// read are known before the first edge counts from them.
    void TimeQuietAccesses();
    /// SDA sampled without a delay of its own: in the high phase of a clock, whose delay (or
    /// clocked wait) has passed.
    bool SampleSda();
    void WriteLine(LoggedLine line, const platform::LineEntry& entry, bool high);
    bool SampleLine(LoggedLine line, const platform::LineEntry& entry);
    bool BeginTransfer();
    /// In a clock wait: true once SCL has been low for the stretch limit since `heldSinceNs`
    /// (set at the first call), after cancelling the transfer.
    bool StretchLimitReached(std::optional<std::int64_t>& heldSinceNs);
    /// One block transfer for either sub-address width: `subAdr` holds the bytes sent after
    /// the address.
    bool WriteBlock(std::uint8_t adr, std::span<const std::uint8_t> subAdr, std::int16_t count,
                    std::span<const std::uint8_t> data);
    bool ReadBlock(std::uint8_t adr, std::span<const std::uint8_t> subAdr, std::int16_t count,
                   std::span<std::uint8_t> data);

    TPI2CServices services_;
    TLptType port_ = TLptType::tlLPT1;
    std::int16_t portAdr_ = 0;
    bool busActive_ = false;
    platform::StatusLabel* errorLabel_ = nullptr;
    std::int32_t delayCount_ = 0;
    std::int16_t beepCount_ = 0;
    std::uint8_t initialPortValue0_ = 0xFF;
    std::uint8_t initialPortValue2_ = 0xFF;
    platform::SignalMap map_ = platform::kDefaultSignalMap;
    std::unique_ptr<QTimer> pollTimer_;
    int transferDepth_ = 0;
    std::unique_ptr<platform::MonotonicClock> ownClock_;
    platform::MonotonicClock* clock_ = nullptr;
    double nsPerRound_ = 0;         // of the last calibration; 0: unknown, no floor
    std::int64_t delayFloorNs_ = 0; // for delayCount_ rounds
    std::int32_t stretchLimitMs_ = 0;
    bool clockHeld_ = false;
    BusSpeed speed_ = BusSpeed::DelayLoop;
    EdgePacer pacer_;
    /// The levels the driver last wrote on SCL out and SDA out (true: released), which tell
    /// what edge a write makes.
    bool sclWritten_ = true;
    bool sdaWritten_ = true;
    /// When the driver's last edge reached the wire; a clocked sample of a line it released
    /// waits the mode's rise time after it.
    std::int64_t lastEdgeNs_ = 0;
    /// The shortest register write and read seen on this port, in ns (none until timed).
    std::optional<std::int64_t> shortestWriteNs_;
    std::optional<std::int64_t> shortestReadNs_;
    /// What was last written to BaseAdr+0 and BaseAdr+2 (as i2c-parport keeps its control
    /// register), so that a line write is one port access; index 1 stays empty.
    std::array<std::optional<std::uint8_t>, 3> outputs_{};
    LineLog lineLog_;
};

} // namespace kestrin::bus
