#include "cli/CliSession.h"

#include "bus/PortChoice.h"
#include "cli/Backend.h"
#include "cli/PortTrace.h"
#include "cli/ProfileOption.h"
#include "platform/Conversion.h"
#include "platform/IniFile.h"
#include "sim/Bench.h"

#include <cctype>
#include <ostream>

namespace kestrin::cli {

namespace {

/// --port as a person types it: the LPT names in any case, or a hex address. (The window's
/// port box keeps its own rule: the names as its list writes them.)
bus::PortChoice ParsePortOption(const std::string& text) {
    std::string upper = text;
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    try {
        return bus::ParsePortText(upper);
    } catch (const platform::ConversionError&) {
        throw UsageError("--port '" + platform::PrintableText(text) +
                         "' is no port: LPT1 to LPT4, or a hex port address such as 378");
    }
}

std::string LptName(int index) {
    return "LPT" + std::to_string(index + 1);
}

/// The bench answers only at its adapter's port. Anywhere else every line would read as held
/// low or every device as absent, which reads as a wiring fault where there is only a port
/// with nothing on it; so that port is refused by name before anything is sent.
void RequireBenchAdapter(const sim::Bench& bench, const std::optional<bus::PortChoice>& port) {
    std::optional<int> lpt = 0; // no --port: the driver's LPT1
    if (port) {
        lpt.reset();
        if (port->lpt) lpt = static_cast<int>(*port->lpt);
    }
    const std::uint16_t base = lpt ? bench.GetLptBase(*lpt) : port->address;
    const std::optional<std::uint16_t> adapter = bench.AdapterBase();
    if (adapter && base == *adapter) return;
    const std::string asked = lpt ? LptName(*lpt) : platform::IntToHex(base, 4);
    if (!adapter) throw UsageError("no adapter at " + asked + "; the bench lists no port");
    int adapterLpt = 0;
    while (adapterLpt < 3 && bench.GetLptBase(adapterLpt) != *adapter)
        ++adapterLpt;
    const std::string where =
        lpt ? LptName(adapterLpt)
            : platform::IntToHex(*adapter, 4) + " (" + LptName(adapterLpt) + ")";
    throw UsageError("no adapter at " + asked + "; the bench's adapter is at " + where);
}

} // namespace

SessionChoices CheckSessionOptions(const GlobalOptions& options) {
    SessionChoices choices;
    choices.profile = ChooseProfile(options);
    choices.timing = ChooseBusTiming(options.speed, options.delay);
    const std::optional<std::int32_t> stretchLimitMs =
        platform::TryStrToInt(options.stretchTimeout);
    if (!stretchLimitMs || *stretchLimitMs < 0 || *stretchLimitMs > kMaxStretchTimeoutMs) {
        throw UsageError("--stretch-timeout takes 0 to " + std::to_string(kMaxStretchTimeoutMs) +
                         " ms, not '" + platform::PrintableText(options.stretchTimeout) + "'");
    }
    choices.stretchLimitMs = *stretchLimitMs;
    if (!options.port.empty()) choices.port = ParsePortOption(options.port);
    return choices;
}

CliSession::CliSession(const GlobalOptions& options, std::ostream& out, std::ostream& err)
    : out_(out), err_(err), pump_(std::make_unique<CancellingPump>()), timing_(options.timing) {
    SessionChoices choices = CheckSessionOptions(options);
    const profiles::WorkingProfile& profile = choices.profile;
    const BusTimingChoice& timing = choices.timing;
    const std::int32_t stretchLimitMs = choices.stretchLimitMs;
    std::optional<bus::PortChoice>& port = choices.port;

    // Before the backend: a trace over the bench file or a chip image would destroy it.
    RefuseBenchFilesAsOutputs(options);
    backend::ChosenBackend chosen = MakeBackend(options, err_);
    if (chosen.Bench != nullptr) RequireBenchAdapter(*chosen.Bench, port);
    if (port) {
        // Before the driver exists, so that nothing is written to a refused address.
        port = bus::ConsentedPortChoice(
            *port, platform::ConsentAsking(chosen.RawPorts.get(), [&](std::uint16_t base) {
                if (!options.rawPort) throw UsageError(platform::RawPortRefusal(base));
                return true;
            }));
    }
    backend_ = std::move(chosen.Port);
    bench_ = chosen.Bench;
    // The bench traces its own bus; its trace begins at the first edge, after the calibration.
    if (!options.traceFile.empty() && bench_ != nullptr)
        StartBenchTrace(*bench_, options.traceFile);

    bus::TPI2CServices services{*backend_, ticks_, beeper_, *pump_};
    // Only the delay loop's auto count needs the calibration's 300 ms and more; a clocked
    // bus and a given count start at once.
    if (!timing.Calibrates()) services.calibration = bus::DelayCalibration{};
    driver_ = std::make_unique<bus::TPI2C>(services);
    driver_->SetSpeed(timing.speed);
    if (bench_ != nullptr) bench_->SetTimingMode(bus::ModeOf(timing.speed));
    driver_->SetErrorLabel(&label_);
    pump_->Cancels(driver_.get());
    if (stretchLimitMs > 0) {
        driver_->SetStretchLimitMs(stretchLimitMs);
        driver_->OnClockHeld = [this, ms = stretchLimitMs](bus::TPI2C*) {
            err_ << "Error: SCL held low for more than " << ms
                 << " ms (--stretch-timeout); the transfer was cancelled\n";
            busFailed_ = true;
        };
    }
    ApplyChosenProfile(profile, *driver_);
    if (timing.delayCount) driver_->SetDelayCount(*timing.delayCount);
    if (port) bus::ApplyPortChoice(*driver_, *port);
    // A real port is traced from the driver's own log of what it drove and read back.
    if (!options.traceFile.empty() && bench_ == nullptr) {
        portTrace_ = std::make_unique<PortTrace>(*driver_, options.traceFile);
    }
}

BusTimingChoice ChooseBusTiming(const std::string& speed, const std::string& delay) {
    if (!speed.empty() && !delay.empty())
        throw UsageError("--speed and --delay exclude each other: give one of them");
    BusTimingChoice choice;
    if (!delay.empty()) {
        choice.speed = bus::BusSpeed::DelayLoop;
        if (platform::SameName(delay, "auto")) return choice;
        choice.delayCount = platform::TryStrToInt(delay);
        if (!choice.delayCount || *choice.delayCount < 0 || *choice.delayCount > 65535)
            throw UsageError("--delay takes 0 to 65535 or auto, not '" +
                             platform::PrintableText(delay) + "'");
        return choice;
    }
    if (speed.empty()) return choice;
    const std::optional<bus::BusSpeed> clocked = bus::SpeedFromOption(speed);
    if (!clocked)
        throw UsageError("--speed takes 100k or 400k, not '" + platform::PrintableText(speed) +
                         "'");
    choice.speed = *clocked;
    return choice;
}

CliSession::~CliSession() {
    try {
        Finish();
    } catch (...) {
        // Destructors must not throw; Finish has already been called on every normal path.
    }
}

void CliSession::ReportBusState() {
    const std::string caption = label_.Caption();
    if (!caption.empty() && caption != bus::kBusOkText) {
        err_ << caption << '\n';
        busFailed_ = true;
    }
    label_.SetCaption("");
}

void CliSession::Finish() {
    if (finished_) return;
    finished_ = true;
    pump_->Cancels(nullptr);
    if (portTrace_) portTrace_->Close(err_);
    portTrace_.reset();
    driver_.reset(); // releases both lines before the bench's trace ends
    if (bench_ != nullptr) FinishBench(*bench_, timing_, err_);
}

} // namespace kestrin::cli
