#include "cli/I2cToolsCommon.h"

#include "cli/Commands.h"
#include "cli/I2cToolsNumbers.h"
#include "cli/RegisterAccess.h"
#include "platform/Conversion.h"

#include <CLI/CLI.hpp>

#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <vector>

namespace kestrin::cli {

namespace {

struct RegisterArguments {
    bool yes = false;
    bool force = false;
    bool allAddresses = false;
    std::string address;              ///< the chip
    std::optional<std::string> reg;   ///< get: optional, set: required
    std::optional<std::string> value; ///< set; none: a short write
    std::optional<std::string> mode;  ///< b or w
    /// Past the last one a command takes: most often the arguments of an i2c-tools call whose
    /// bus number stands first, which the check below explains.
    std::vector<std::string> extra;
};

std::shared_ptr<RegisterArguments> AddChipFlags(CLI::App& command) {
    auto a = std::make_shared<RegisterArguments>();
    AddYesFlag(command, a->yes);
    AddForceFlag(command, a->force);
    AddAllFlag(command, a->allAddresses);
    command.add_option("ADDRESS", a->address, "7-bit chip address, 0x08 to 0x77")->required();
    return a;
}

void AddModeOption(CLI::App& command, RegisterArguments& a) {
    command.add_option("MODE", a.mode, "b (byte, the default) or w (16-bit word)");
    command.add_option("EXTRA", a.extra)->group("");
}

/// Before anything is read as a chip: `set 10 0x50 0x10`, typed as for i2cset with bus 10,
/// would otherwise write to chip 0x0a. `usage` is the command's arguments, for a surplus one.
void CheckArgumentShape(const RegisterArguments& a, const char* command, const char* usage) {
    std::vector<std::string> rest;
    for (const auto* given : {&a.reg, &a.value, &a.mode}) {
        if (*given) rest.push_back(**given);
    }
    rest.insert(rest.end(), a.extra.begin(), a.extra.end());
    if (LooksLikeBusNumber(a.address)) {
        throw std::invalid_argument(BusNumberRefusal(a.address, command, rest, true));
    }
    if (!a.extra.empty()) {
        throw std::invalid_argument("unexpected argument '" +
                                    platform::PrintableText(a.extra.front()) + "': " + command +
                                    " takes " + usage);
    }
}

std::uint8_t Register(const std::string& text) {
    return static_cast<std::uint8_t>(ParseBoundedNumber(text, 0xFF, "register"));
}

} // namespace

CommandHandler AddGetCommand(CLI::App& command) {
    auto a = AddChipFlags(command);
    command.add_option("REGISTER", a->reg, "register 0x00 to 0xff; none: read the current one");
    AddModeOption(command, *a);
    command.footer("Examples:\n"
                   "  kestrin-cli get 0x48 0x00 w   the LM75's temperature register\n"
                   "  kestrin-cli get 0x20          the PCF8574's pins\n");
    return [a](CommandRun& run) {
        CheckArgumentShape(*a, "get", "ADDRESS [REGISTER [MODE]]");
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
    command.footer("Examples:\n"
                   "  kestrin-cli set 0x50 0x10 0x42   write 0x42 at the 24C02's address 0x10\n"
                   "  kestrin-cli set 0x50 0x10        set its pointer to 0x10\n");
    return [a](CommandRun& run) {
        CheckArgumentShape(*a, "set", "ADDRESS REGISTER [VALUE] [MODE]");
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
