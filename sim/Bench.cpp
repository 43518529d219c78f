#include "sim/Bench.h"

#include "sim/BenchFileError.h"
#include "sim/DeviceKinds.h"
#include "sim/Eeprom.h"
#include "sim/EepromImage.h"
#include "sim/Lm75.h"
#include "sim/Pcf8574.h"
#include "sim/Stretcher.h"
#include "sim/StuckRead.h"
#include "sim/VcdTrace.h"

#include "platform/Conversion.h"

#include <algorithm>
#include <exception>
#include <iostream>
#include <stdexcept>

namespace kestrin::sim {

namespace {

void CheckConfig(const BenchConfig& config) {
    if (config.portAccessNs < 0 || config.portAccessNs > kMaxPortAccessNs) {
        throw std::invalid_argument("a port access takes 0 to " + std::to_string(kMaxPortAccessNs) +
                                    " ns, not " + std::to_string(config.portAccessNs));
    }
    if (config.stuckReadClocks < 0 || config.stuckReadClocks > StuckRead::kMaxClocks) {
        throw std::invalid_argument(
            "a stuck read needs 1 to " + std::to_string(StuckRead::kMaxClocks) +
            " clocks (0: none), not " + std::to_string(config.stuckReadClocks));
    }
    for (std::size_t i = 0; i < config.devices.size(); ++i) {
        if (const std::string problem = CheckDevice(config.devices[i]); !problem.empty()) {
            throw std::invalid_argument("bench device " + std::to_string(i) + ": " + problem);
        }
        if (const int clash = FindAddressClash(config.devices, i); clash >= 0) {
            throw std::invalid_argument("bench device " + std::to_string(i) +
                                        " shares an address with device " + std::to_string(clash));
        }
    }
    for (std::size_t n = 0; n < config.lptBase.size(); ++n) {
        if (const int clash = FindPortClash(config.lptBase, n); clash >= 0) {
            throw std::invalid_argument("bench port LPT" + std::to_string(n + 1) + " overlaps LPT" +
                                        std::to_string(clash + 1));
        }
    }
}

} // namespace

Bench::Bench(BenchConfig config, BenchClock* clock)
    : config_(std::move(config)), ownClock_(clock ? nullptr : std::make_unique<SteadyBenchClock>()),
      clock_(clock ? clock : ownClock_.get()), adapter_(config_.wiring) {
    CheckConfig(config_);
    for (std::uint16_t base : config_.lptBase) {
        if (base == 0) continue;
        if (!hasAdapter_) {
            hasAdapter_ = true;
            adapterBase_ = base;
        } else {
            barePorts_.push_back({base, {}});
        }
    }
    const auto powerOn = adapter_.ReleasingValues();
    registers_.PowerOn(powerOn[0], powerOn[2]);
    BuildDevices();
    bus_.AttachObserver(timing_);

    const std::int64_t now = clock_->NowNs();
    bus_.SetSdaLowFault(config_.sdaLowFault, now);
    bus_.SetSclLowFault(config_.sclLowFault, now);
    if (hasAdapter_) {
        outputs_ = adapter_.Drive(registers_.HeldAll());
        bus_.SetAdapterOutputs(outputs_.sdaReleased, outputs_.sclReleased, now);
    }
    RefreshInputs();
}

Bench::~Bench() {
    for (KeptImage& image : images_)
        image.eeprom->SetBeforeAddressed({});
    try {
        StopTrace();
    } catch (const std::exception& e) {
        std::cerr << e.what() << '\n';
    }
    try {
        Flush();
    } catch (const std::exception& e) {
        std::cerr << e.what() << '\n';
    }
}

void Bench::BuildDevices() {
    for (const DeviceConfig& device : config_.devices) {
        const DeviceKind* kind = FindDeviceKind(device.type);
        // CheckConfig has refused an unknown type; a device is never guessed.
        if (kind == nullptr)
            throw std::invalid_argument("unknown device type '" + device.type + "'");
        devices_.push_back(kind->build(device));
        if (!device.image.empty()) {
            if (auto* eeprom = dynamic_cast<Eeprom*>(devices_.back().get())) {
                auto shared = std::make_unique<SharedEepromImage>(device.image, eeprom->Size());
                // Read once more through the descriptor that is kept, so that the version held
                // is the one loaded.
                eeprom->Load(shared->ReadNow());
                images_.push_back({eeprom, std::move(shared)});
                const std::size_t index = images_.size() - 1;
                eeprom->SetBeforeAddressed([this, index] { Refresh(images_[index]); });
            }
        }
        bus_.AttachDevice(*devices_.back());
    }
    if (config_.stuckReadClocks > 0) {
        stuckRead_ = std::make_unique<StuckRead>(config_.stuckReadClocks);
        bus_.AttachDevice(*stuckRead_);
    }
}

std::int64_t Bench::SpendAccessTime() {
    // A busy wait, as the processor stalls on a real port's I/O cycle: the time passes on the
    // bench's clock before the access takes effect, and the access acts when it has passed.
    const std::int64_t end = clock_->NowNs() + config_.portAccessNs;
    std::int64_t now = clock_->NowNs();
    while (now < end)
        now = clock_->NowNs();
    return now;
}

// Each access acts at one moment, taken once: the end of its access time, or, without one,
// the reading of the clock right after the latch, before any device is stepped. Deadlines
// due by then run first, and a line the access moves is stamped with that moment. So however
// long the deadlines and the line's listeners take, every access reaches the wire at the same
// point of its call, as a real port's I/O cycle does, and a driver that measures the call
// sees where its edge lies.
std::uint8_t Bench::Read(std::uint16_t port) {
    std::optional<std::int64_t> at;
    if (config_.portAccessNs > 0) at = SpendAccessTime();
    const auto offset = static_cast<std::uint16_t>(port - adapterBase_);
    if (offset < 3 && hasAdapter_) {
        if (bus_.NextDeadline() != BusDevice::kNoDeadline)
            RunDueDeadlines(at ? *at : clock_->NowNs());
        return inputs_[offset];
    }
    return ReadElsewhere(port);
}

void Bench::Write(std::uint16_t port, std::uint8_t value) {
    std::optional<std::int64_t> at;
    if (config_.portAccessNs > 0) at = SpendAccessTime();
    const auto offset = static_cast<std::uint16_t>(port - adapterBase_);
    if (offset >= 3 || !hasAdapter_) {
        WriteElsewhere(port, value);
        return;
    }
    const std::uint8_t before = registers_.Held(offset);
    const bool changed = registers_.Write(offset, value);
    const std::uint8_t held = registers_.Held(offset);
    // Most writes of a line operation rewrite bits that feed no line: they need no clock.
    const bool moves = ((before ^ held) & adapter_.OutputBits(offset)) != 0;
    const bool waiting = bus_.NextDeadline() != BusDevice::kNoDeadline;
    if (moves || waiting) {
        const std::int64_t now = at ? *at : clock_->NowNs();
        if (waiting) RunDueDeadlines(now);
        if (moves) ApplyOutputs(now);
    }
    if (changed) inputs_[offset] = adapter_.Present(offset, held, bus_.Sda(), bus_.Scl());
}

void Bench::ApplyOutputs(std::int64_t now) {
    const Adapter::Outputs out = adapter_.Drive(registers_.HeldAll());
    if (out == outputs_) return;
    if (out.chargePump != outputs_.chargePump && trace_) trace_->OnChargePump(out.chargePump, now);
    const bool linesMove =
        out.sdaReleased != outputs_.sdaReleased || out.sclReleased != outputs_.sclReleased;
    outputs_ = out;
    if (!linesMove) return;
    bus_.SetAdapterOutputs(out.sdaReleased, out.sclReleased, now);
    RefreshInputs();
}

void Bench::RefreshInputs() {
    for (int reg = 0; reg < 3; ++reg) {
        inputs_[static_cast<std::size_t>(reg)] =
            adapter_.Present(reg, registers_.Held(reg), bus_.Sda(), bus_.Scl());
    }
}

void Bench::RunDueDeadlines(std::int64_t now) {
    if (bus_.NextDeadline() > now) return;
    bus_.RunDeadlines(now);
    RefreshInputs();
}

std::uint8_t Bench::ReadElsewhere(std::uint16_t port) {
    for (BarePort& bare : barePorts_) {
        const auto offset = static_cast<std::uint16_t>(port - bare.base);
        if (offset < 3) return bare.registers.Held(offset);
    }
    ++strayReads_;
    return 0xFF;
}

void Bench::WriteElsewhere(std::uint16_t port, std::uint8_t value) {
    for (BarePort& bare : barePorts_) {
        const auto offset = static_cast<std::uint16_t>(port - bare.base);
        if (offset < 3) {
            bare.registers.Write(offset, value);
            return;
        }
    }
    ++strayWrites_;
}

std::uint16_t Bench::GetLptBase(int index) const {
    if (index < 0 || index > 3) return 0;
    return config_.lptBase[static_cast<std::size_t>(index)];
}

std::optional<std::uint16_t> Bench::AdapterBase() const {
    if (!hasAdapter_) return std::nullopt;
    return adapterBase_;
}

std::string Bench::Contents() const {
    return platform::JoinParts(ContentParts());
}

std::vector<platform::StatusPart> Bench::ContentParts() const {
    std::vector<platform::StatusPart> parts;
    std::string ports;
    for (std::size_t n = 0; n < config_.lptBase.size(); ++n) {
        if (config_.lptBase[n] == 0) continue;
        if (!ports.empty()) ports += ", ";
        ports += "LPT" + std::to_string(n + 1) + " " + platform::IntToHex(config_.lptBase[n], 4);
    }
    parts.push_back({ports.empty() ? "no port" : ports});
    parts.push_back(
        {(config_.wiringName.empty() ? std::string("custom") : config_.wiringName) + " wiring"});
    if (devices_.empty()) parts.push_back({"no devices"});
    for (const auto& device : devices_)
        parts.push_back({device->Describe(), device->StretchesClock()});
    // A line held low explains every failed transfer: it is what a cut line keeps.
    if (bus_.SdaLowFault()) parts.push_back({"SDA held low", true});
    if (bus_.SclLowFault()) parts.push_back({"SCL held low", true});
    if (stuckRead_ && stuckRead_->HoldingSda()) parts.push_back({stuckRead_->Describe(), true});
    if (config_.portAccessNs > 0)
        parts.push_back({std::to_string(config_.portAccessNs) + " ns a port access"});
    return parts;
}

int Bench::StuckReadClocksToGo() const {
    return stuckRead_ ? stuckRead_->ClocksToGo() : 0;
}

void Bench::SetSdaLowFault(bool on) {
    bus_.SetSdaLowFault(on, clock_->NowNs());
    RefreshInputs();
}

void Bench::SetSclLowFault(bool on) {
    bus_.SetSclLowFault(on, clock_->NowNs());
    RefreshInputs();
}

template <class T> T* Bench::Find(std::uint8_t adr) {
    return dynamic_cast<T*>(DeviceAt(adr));
}

BusDevice* Bench::DeviceAt(std::uint8_t adr) {
    for (const auto& device : devices_) {
        if (device->Occupies(adr)) return device.get();
    }
    return nullptr;
}

Eeprom* Bench::EepromAt(std::uint8_t adr) {
    return Find<Eeprom>(adr);
}
Pcf8574* Bench::ExpanderAt(std::uint8_t adr) {
    return Find<Pcf8574>(adr);
}
Lm75* Bench::SensorAt(std::uint8_t adr) {
    return Find<Lm75>(adr);
}
Stretcher* Bench::StretcherAt(std::uint8_t adr) {
    return Find<Stretcher>(adr);
}

void Bench::Refresh(KeptImage& image) {
    // Inside a transaction nothing may be thrown: an image that cannot be read now leaves the
    // chip as it was, and the next Flush reports the file.
    if (!image.shared->Changed()) return;
    std::vector<std::uint8_t> bytes;
    try {
        bytes = image.shared->ReadNow();
    } catch (const BenchFileError&) {
        return;
    }
    // What this bench wrote and has not flushed yet stays; beyond a short file (or with the
    // file removed) the chip reads erased, as at the start.
    Eeprom& eeprom = *image.eeprom;
    const auto memory = eeprom.MutableMemory();
    for (std::uint32_t i = 0; i < eeprom.Size(); ++i) {
        if (!eeprom.Written(i)) memory[i] = i < bytes.size() ? bytes[i] : 0xFF;
    }
}

void Bench::Flush() {
    // One image that cannot be written must not cost the others their contents: each is
    // tried, and the first failure is raised once all have been.
    std::exception_ptr failure;
    for (KeptImage& image : images_) {
        Eeprom& eeprom = *image.eeprom;
        if (!eeprom.AnyWritten()) continue;
        try {
            const auto memory = eeprom.MutableMemory();
            const std::vector<std::uint8_t> merged =
                image.shared->Merge([&eeprom, memory](std::vector<std::uint8_t>& file) {
                    for (std::uint32_t i = 0; i < eeprom.Size(); ++i) {
                        if (eeprom.Written(i)) file[i] = memory[i];
                    }
                });
            // Others' bytes come in with the merge: the chip is the file again.
            std::copy(merged.begin(), merged.end(), memory.begin());
            eeprom.MarkClean();
        } catch (const BenchFileError&) {
            if (!failure) failure = std::current_exception();
        }
    }
    if (trace_) trace_->Flush();
    if (failure) std::rethrow_exception(failure);
}

void Bench::StartTrace(const std::filesystem::path& path, TraceStart start) {
    StopTrace();
    if (start == TraceStart::AtFirstEdge) {
        trace_ = std::make_unique<VcdTrace>(
            path, VcdTrace::AtFirstEdge{bus_.Sda(), bus_.Scl(), outputs_.chargePump});
    } else {
        trace_ = std::make_unique<VcdTrace>(path, clock_->NowNs(), bus_.Sda(), bus_.Scl(),
                                            outputs_.chargePump);
    }
    bus_.AttachObserver(*trace_);
}

void Bench::StopTrace() {
    if (!trace_) return;
    bus_.DetachObserver(*trace_);
    std::unique_ptr<VcdTrace> trace = std::move(trace_);
    trace->Close(clock_->NowNs());
}

BusTranscript& Bench::StartTranscript(bool keepRawLog) {
    StopTranscript();
    transcript_ = std::make_unique<BusTranscript>(keepRawLog);
    bus_.AttachObserver(*transcript_);
    return *transcript_;
}

void Bench::StopTranscript() {
    if (!transcript_) return;
    bus_.DetachObserver(*transcript_);
    transcript_.reset();
}

} // namespace kestrin::sim
