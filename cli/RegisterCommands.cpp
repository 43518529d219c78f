#include "cli/I2cToolsCommon.h"

#include "cli/Commands.h"
#include "cli/I2cToolsNumbers.h"
#include "cli/RegisterAccess.h"

#include <CLI/CLI.hpp>

#include <memory>
#include <optional>
#include <ostream>

namespace kestrin::cli {

namespace {

struct RegisterArguments {
    bool yes = false;
    bool allAddresses = false;
    std::string address;              ///< the chip
    std::optional<std::string> reg;   ///< get: optional, set: required
    std::optional<std::string> value; ///< set; none: a short write
    std::optional<std::string> mode;  ///< b or w
};

std::shared_ptr<RegisterArguments> AddChipFlags(CLI::App& command) {
    auto a = std::make_shared<RegisterArguments>();
    AddYesFlag(command, a->yes);
    AddAllFlag(command, a->allAddresses);
    command.add_option("ADDRESS", a->address, "7-bit chip address, 0x08 to 0x77")->required();
    return a;
}

void AddModeOption(CLI::App& command, RegisterArguments& a) {
    command.add_option("MODE", a.mode, "b (byte, the default) or w (16-bit word)");
}

std::uint8_t Register(const std::string& text) {
    return static_cast<std::uint8_t>(ParseBoundedNumber(text, 0xFF, "register"));
}

} // namespace

CommandHandler AddGetCommand(CLI::App& command) {
    auto a = AddChipFlags(command);
    command.add_option("REGISTER", a->reg, "register 0x00 to 0xff; none: read the current one");
    AddModeOption(command, *a);
    return [a](CommandRun& run) {
        const std::uint8_t address = ParseChipAddress(a->address, a->allAddresses);
        std::optional<std::uint8_t> reg;
        if (a->reg) reg = Register(*a->reg);
        const DataMode mode = ParseDataMode(a->mode);
        std::vector<bus::I2cMessage> messages = GetMessages(address, reg, mode);
        CliSession& session = run.Session();
        if (!SendTransfer(session, messages)) return int{kExitBusError};
        session.Out() << FormatGetResult(messages, mode) << '\n';
        return int{kExitOk};
    };
}

CommandHandler AddSetCommand(CLI::App& command) {
    auto a = AddChipFlags(command);
    command.add_option("REGISTER", a->reg, "register 0x00 to 0xff")->required();
    command.add_option("VALUE", a->value,
                       "0x00 to 0xff, or 0x0000 to 0xffff for w; none: the register number alone");
    AddModeOption(command, *a);
    return [a](CommandRun& run) {
        const std::uint8_t address = ParseChipAddress(a->address, a->allAddresses);
        const std::uint8_t reg = Register(*a->reg);
        const DataMode mode = ParseDataMode(a->mode);
        std::optional<std::uint16_t> value;
        if (a->value) {
            value =
                static_cast<std::uint16_t>(ParseBoundedNumber(*a->value, MaxValue(mode), "value"));
        }
        std::vector<bus::I2cMessage> messages = SetMessages(address, reg, value, mode);
        // Silent when it worked, as i2cset is: a script checks the exit status.
        return SendTransfer(run.Session(), messages) ? int{kExitOk} : int{kExitBusError};
    };
}

} // namespace kestrin::cli
