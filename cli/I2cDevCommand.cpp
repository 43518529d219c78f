// `kestrin-cli i2cdev [--bus N] -- COMMAND [ARG]...`: runs COMMAND with /dev/i2c-N backed by
// the session's bus, and ends with COMMAND's exit status.
#include "cli/Commands.h"

#include "i2cdev/BridgeRun.h"
#include "platform/Conversion.h"

#include <CLI/CLI.hpp>

#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace kestrin::cli {

namespace {

struct I2cDevArguments {
    std::string bus = "1";
    std::vector<std::string> argv;
};

/// The bus number, 0 to 255. Checked before the session is opened, so that a typo costs no
/// calibration.
int I2cDevBusNumber(const I2cDevArguments& a) {
    const std::optional<std::int32_t> number = platform::TryStrToInt(a.bus);
    if (!number || *number < 0 || *number > 255)
        throw UsageError("--bus takes 0 to 255, not '" + platform::PrintableText(a.bus) + "'");
    return *number;
}

int RunI2cDev(CliSession& session, int busNumber, const std::vector<std::string>& argv) {
    i2cdev::BridgeOptions options;
    options.busNumber = busNumber;
    bus::TPI2C& driver = session.Driver();
    options.adapterName = i2cdev::AdapterName(session.Bench() != nullptr,
                                              static_cast<std::uint16_t>(driver.PortAdr()));
    // --stretch-timeout is where the adapter's timeout starts; I2C_TIMEOUT changes it.
    if (driver.StretchLimitMs() > 0) options.settings.timeoutMs = driver.StretchLimitMs();
    try {
        return i2cdev::RunBridged(driver, options, argv, [&session] {
            session.Err() << "kestrin-cli: the bus cannot be used, every request fails with EIO\n";
            session.ReportBusState();
        });
    } catch (const std::runtime_error& e) {
        session.Err() << "Error: " << platform::PrintableText(e.what()) << '\n';
        // The shell's code for a command that could not be run.
        return 127;
    }
}

} // namespace

CommandHandler AddI2cDevCommand(CLI::App& command) {
    auto a = std::make_shared<I2cDevArguments>();
    command.add_option("--bus", a->bus, "the N of /dev/i2c-N, 0 to 255")->capture_default_str();
    command
        .add_option("COMMAND", a->argv,
                    "the program and its arguments, after -- (its exit status is ours)")
        ->required();
    command.footer(
        "The exit status is COMMAND's (127: it could not be run).\n"
        "Examples:\n"
        "  kestrin-cli i2cdev -- i2cdetect -l               lists Kestrin's bus as i2c-1\n"
        "  kestrin-cli i2cdev -- i2cdump -y 1 0x50 b        the bench's 24C02\n"
        "  kestrin-cli i2cdev -- /usr/bin/python3 examples/lm75.py\n"
        "  kestrin-cli --hw --port LPT2 i2cdev --bus 3 -- i2cdetect -y 3\n");
    return [a](CommandRun& run) {
        const int busNumber = I2cDevBusNumber(*a);
        return RunI2cDev(run.Session(), busNumber, a->argv);
    };
}

} // namespace kestrin::cli
