#pragma once
// Everything one kestrin-cli invocation runs on: the backend, the driver's services, the driver.

#include "bus/PortChoice.h"
#include "bus/TPI2C.h"
#include "cli/CancellingPump.h"
#include "platform/PortIo.h"
#include "platform/Services.h"
#include "profiles/WorkingProfile.h"

#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

namespace kestrin::sim {
class Bench;
}

namespace kestrin::cli {

class PortTrace;

/// Exit codes, as --help documents them.
enum ExitCode : int {
    kExitOk = 0,
    kExitBusError = 1,
    kExitInputError = 2,
    kExitVerifyFailed = 3,   ///< a verify (or a write's verify) found bytes that differ
    kExitInterrupted = 130,  ///< 128 + SIGINT; SIGTERM and SIGHUP end with 143 and 129
    kExitOutputClosed = 141, ///< 128 + SIGPIPE: the reader of the output went away
};

/// The longest --stretch-timeout, a day: a script that waits longer meant no limit (0).
inline constexpr std::int32_t kMaxStretchTimeoutMs = 86400000;

struct GlobalOptions {
    std::optional<std::string> simBench; ///< --sim given; empty text for the default bench
    bool forceHardware = false;          ///< --hw
    std::string port;                    ///< --port, as the window's port box reads it
    bool rawPort = false;                ///< --raw-port: a --port outside the usual ports
    std::string delay;                   ///< --delay N|auto; empty: not given
    std::string speed;                   ///< --speed 100k|400k; empty: not given
    std::string traceFile;               ///< --trace FILE.vcd
    bool timing = false;                 ///< --timing
    std::optional<std::string> profile;  ///< --profile NAME; none: the active profile
    std::optional<std::string> iniFile;  ///< --ini FILE, the settings file
    bool verbose = false;                ///< -v: name the backend even when stderr is no terminal
    bool quiet = false;                  ///< --quiet: no notices about how a command line reads
    bool errIsTerminal = false;          ///< stderr is a terminal, where a person reads it
    bool inIsTerminal = false;        ///< stdin is a terminal: `run -` is a console with a prompt
    std::string stretchTimeout = "0"; ///< --stretch-timeout MS; 0: wait without limit
};

/// Raised for options or input that cannot be used; main prints it and exits with 2.
class UsageError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

/// How a session times the bus, from --speed and --delay.
struct BusTimingChoice {
    bus::BusSpeed speed = bus::BusSpeed::Standard;
    /// On the delay loop: the count --delay gave; none for auto, which calibrates.
    std::optional<std::int32_t> delayCount;
    bool Calibrates() const { return speed == bus::BusSpeed::DelayLoop && !delayCount; }
};

/// Clocked 100 kHz unless --speed or --delay says otherwise (the two exclude each other).
/// Bad texts are a UsageError.
BusTimingChoice ChooseBusTiming(const std::string& speed, const std::string& delay);

/// What the global options ask of a session, each one checked: the profile (read from the
/// settings file), the bus timing, the stretch limit and the port. Reaches no port.
struct SessionChoices {
    profiles::WorkingProfile profile;
    BusTimingChoice timing;
    std::int32_t stretchLimitMs = 0; ///< 0: wait without limit
    std::optional<bus::PortChoice> port;
};

/// Checks the options a session takes before its backend and calibration, so that a wrong
/// profile, delay or port costs nothing. Throws UsageError naming the option.
SessionChoices CheckSessionOptions(const GlobalOptions& options);

class CliSession {
  public:
    /// Builds the backend and the driver and applies --port, --delay and the profile.
    CliSession(const GlobalOptions& options, std::ostream& out, std::ostream& err);
    ~CliSession();

    bus::TPI2C& Driver() { return *driver_; }
    std::ostream& Out() { return out_; }
    std::ostream& Err() { return err_; }
    sim::Bench* Bench() { return bench_; }
    platform::TickCounter& Ticks() { return ticks_; }
    /// The pump the driver serves in its waits, also served between the lines of a run.
    platform::MessagePump& Pump() { return *pump_; }

    /// After a bus operation: prints a failed bus check's status text on stderr, once per
    /// operation, and remembers it for the exit code. A clock held past --stretch-timeout is
    /// reported when it happens and counts the same.
    void ReportBusState();
    bool BusFailed() const { return busFailed_; }

    /// Writes back bench images, the trace and the timing report.
    void Finish();

  private:
    std::ostream& out_;
    std::ostream& err_;
    std::unique_ptr<platform::PortIo> backend_;
    sim::Bench* bench_ = nullptr;
    platform::SteadyTickCounter ticks_;
    platform::Beeper beeper_;
    std::unique_ptr<CancellingPump> pump_;
    platform::TextStatusLabel label_;
    std::unique_ptr<bus::TPI2C> driver_;
    std::unique_ptr<PortTrace> portTrace_; ///< --trace on a real port
    bool timing_ = false;
    bool busFailed_ = false;
    bool finished_ = false;
};

} // namespace kestrin::cli
