#pragma once
// The simulated bench: a PC parallel port with a passive I2C adapter, an open-drain bus and
// the chips on it, reached through the same port interface as real hardware.

#include "sim/Adapter.h"
#include "sim/BenchClock.h"
#include "sim/BenchConfig.h"
#include "sim/BusTranscript.h"
#include "sim/OpenDrainBus.h"
#include "sim/ParallelPortRegisters.h"
#include "sim/TimingChecker.h"

#include "platform/PortIo.h"
#include "platform/StatusParts.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kestrin::sim {

class Eeprom;
class SharedEepromImage;
class Lm75;
class Pcf8574;
class Stretcher;
class StuckRead;
class VcdTrace;

/// A PortIo that is hardware: each listed LPT port has its three registers at BaseAdr+0..+2;
/// the adapter and the bus hang on the first port listed, any further ports are bare. Every
/// other address reads 0xFF and ignores writes (counted as stray accesses, so tests can show
/// that nothing touched ports 0 to 2).
///
/// Time: every line change is stamped from the bench clock (the system's steady clock unless
/// one is passed). Write cycles and clock stretching run on that clock, and a stretched SCL is
/// let go when a port access finds its time has come. An access takes its moment once, as it
/// acts (after its access time, before any device is stepped): the deadlines due by then run,
/// and a line it moves is stamped with that moment, so each access reaches the wire at the
/// same point whatever work follows it.
///
/// EEPROM images: one chip shared by every process that uses the file (SharedEepromImage): read
/// when the bench is built and again whenever a transaction addresses the chip after another
/// process replaced the file; Flush() (called by the programs after each run, and by the
/// destructor) puts the bytes this bench's write cycles stored over the file as it then
/// stands, under a lock, and replaces it atomically. What each process wrote stays.
///
/// Cost: a register access allocates nothing; the clock is read and the devices are stepped
/// only when a write moves a line (or while a stretch waits for its end). With PortAccessNs
/// each access also waits that long on the bench clock, as a real port's I/O cycle does, so
/// the clock must move by itself (the steady clock, or a test clock that steps at each read;
/// one that stands still until told would never let the access end).
class Bench final : public platform::PortIo {
  public:
    /// Throws std::invalid_argument for a device or port the config gets wrong, and
    /// BenchFileError for an image file that cannot be used. `clock` (not owned) must outlive
    /// the bench; without one the bench uses the system's steady clock.
    explicit Bench(BenchConfig config = DefaultBenchConfig(), BenchClock* clock = nullptr);
    /// Stops the trace and flushes the images; failures are reported on stderr.
    ~Bench() override;

    Bench(const Bench&) = delete;
    Bench& operator=(const Bench&) = delete;

    // PortIo.
    std::uint8_t Read(std::uint16_t port) override;
    void Write(std::uint16_t port, std::uint8_t value) override;
    std::uint16_t GetLptBase(int index) const override;

    /// The base the adapter hangs on (the first port listed); nothing when no port is listed.
    std::optional<std::uint16_t> AdapterBase() const;

    /// What stands on the bench: "LPT1 0378, Philips Standard wiring, 24C02 at A0, 24C256 at
    /// AE, PCF8574 at 40, LM75 at 90", with the faults that are on at the end.
    std::string Contents() const;
    /// The same, part by part; a line held low and a device that holds SCL are key facts,
    /// which a status line cut to its width keeps.
    std::vector<platform::StatusPart> ContentParts() const;
    /// "bench: " and the contents.
    std::string Describe() const { return "bench: " + Contents(); }
    const BenchConfig& Config() const { return config_; }
    BenchClock& Clock() { return *clock_; }

    // The bus as it stands.
    bool Sda() const { return bus_.Sda(); }
    bool Scl() const { return bus_.Scl(); }
    bool ChargePump() const { return outputs_.chargePump; }
    std::uint64_t LineChangeCount() const { return bus_.ChangeCount(); }
    /// Accesses to addresses that belong to no listed port.
    std::uint64_t StrayReads() const { return strayReads_; }
    std::uint64_t StrayWrites() const { return strayWrites_; }

    /// The fault switches: hold the line low, as a dead device would.
    void SetSdaLowFault(bool on);
    void SetSclLowFault(bool on);
    bool SdaLowFault() const { return bus_.SdaLowFault(); }
    bool SclLowFault() const { return bus_.SclLowFault(); }
    /// SCL clocks the stuck read of the bench file still needs before it lets SDA go; 0 when
    /// there is none or it is free.
    int StuckReadClocksToGo() const;

    /// The device answering that 8-bit address (read/write bit ignored), or nullptr.
    BusDevice* DeviceAt(std::uint8_t adr);
    Eeprom* EepromAt(std::uint8_t adr);
    Pcf8574* ExpanderAt(std::uint8_t adr);
    Lm75* SensorAt(std::uint8_t adr);
    Stretcher* StretcherAt(std::uint8_t adr);

    /// Writes every EEPROM image whose chip changed since it was read or last written, and
    /// pushes out the buffered trace. Throws BenchFileError or TraceError naming the file.
    void Flush();

    /// Where a trace's #0 lies: now, or just before the first edge of SDA or SCL (so that a
    /// calibration or other setting up before it does not open the trace with idle time).
    enum class TraceStart { Now, AtFirstEdge };
    /// Starts a VCD trace into `path` (ending a running one); throws TraceError.
    void StartTrace(const std::filesystem::path& path, TraceStart start = TraceStart::Now);
    /// Ends the trace with its last timestamp; throws TraceError on a write failure.
    void StopTrace();
    bool Tracing() const { return trace_ != nullptr; }

    /// The timing checker, running from the start.
    const TimingChecker& Timing() const { return timing_; }
    std::string TimingReport() const { return timing_.Report(); }
    void ResetTiming() { timing_.Reset(); }
    /// The mode whose minima the timing checker holds the bus to: the one the driver runs in.
    void SetTimingMode(platform::I2cMode mode) { timing_.SetMode(mode); }

    /// Another watcher of the lines (not owned): it sees every change after the devices.
    /// Detach it before it goes.
    void AttachObserver(LineListener& observer) { bus_.AttachObserver(observer); }
    void DetachObserver(LineListener& observer) { bus_.DetachObserver(observer); }

    /// Starts a fresh transcript of the bus (ending a running one) and returns it.
    BusTranscript& StartTranscript(bool keepRawLog = false);
    /// The running transcript, or nullptr.
    BusTranscript* Transcript() { return transcript_.get(); }
    void StopTranscript();

  private:
    struct BarePort {
        std::uint16_t base;
        ParallelPortRegisters registers;
    };
    struct KeptImage {
        Eeprom* eeprom;
        std::unique_ptr<SharedEepromImage> shared;
    };

    template <class T> T* Find(std::uint8_t adr);
    void BuildDevices();
    void ApplyOutputs(std::int64_t now);
    void RefreshInputs();
    void RunDueDeadlines(std::int64_t now);
    /// Waits out the access time; returns the clock's reading at its end.
    std::int64_t SpendAccessTime();
    void Refresh(KeptImage& image);
    std::uint8_t ReadElsewhere(std::uint16_t port);
    void WriteElsewhere(std::uint16_t port, std::uint8_t value);

    BenchConfig config_;
    std::unique_ptr<SteadyBenchClock> ownClock_;
    BenchClock* clock_;
    Adapter adapter_;
    OpenDrainBus bus_;
    TimingChecker timing_;
    std::vector<std::unique_ptr<BusDevice>> devices_;
    std::unique_ptr<StuckRead> stuckRead_; // a fault, not a device: it answers no address
    std::vector<KeptImage> images_;
    std::unique_ptr<VcdTrace> trace_;
    std::unique_ptr<BusTranscript> transcript_;

    bool hasAdapter_ = false;
    std::uint16_t adapterBase_ = 0;
    ParallelPortRegisters registers_;
    std::array<std::uint8_t, 3> inputs_{}; // what each register reads, inputs wired in
    Adapter::Outputs outputs_;
    std::vector<BarePort> barePorts_;
    std::uint64_t strayReads_ = 0;
    std::uint64_t strayWrites_ = 0;
};

} // namespace kestrin::sim
