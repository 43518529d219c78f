#include "cli/I2cToolsCommands.h"

#include "cli/I2cToolsNumbers.h"
#include "cli/TransferArguments.h"

#include <CLI/CLI.hpp>

namespace kestrin::cli {

void AddI2cToolsCommands(CLI::App& app, I2cToolsArguments& a) {
    auto addYes = [&a](CLI::App* sub) {
        sub->add_flag("-y", a.yes, "accepted as i2c-tools take it; kestrin-cli never asks");
    };
    auto addAll = [&a](CLI::App* sub) {
        sub->add_flag("-a", a.allAddresses, "allow the reserved addresses 0x00-0x07, 0x78-0x7f");
    };

    a.detect = app.add_subcommand(
        "detect", "print the bus's 7-bit address grid as i2cdetect does (0x08 to 0x77)");
    addYes(a.detect);
    a.detect->add_flag("-a", a.allAddresses, "probe every address, 0x00 to 0x7f");
    auto* read = a.detect->add_flag("-r", a.readProbe, "probe every address with a read");
    auto* write = a.detect->add_flag("-q", a.writeProbe, "probe every address with a write");
    read->excludes(write);
    a.detect->add_option("FIRST", a.first, "first address to probe (with LAST)");
    a.detect->add_option("LAST", a.last, "last address to probe");

    a.transfer = app.add_subcommand(
        "transfer", "send messages as one transfer, as i2ctransfer does: w1@0x50 0x00 r2");
    addYes(a.transfer);
    addAll(a.transfer);
    a.transfer->add_flag("-v", a.verbose, "print every message, writes too");
    a.transfer
        ->add_option("DESC", a.transferArguments,
                     "{r|w}LENGTH[@ADDRESS] per message, a write's data bytes after it; a "
                     "byte may end in = + - or p to fill the rest of its message")
        ->required();

    a.get = app.add_subcommand("get", "read a register as i2cget does: get 0x48 0x00 w");
    addYes(a.get);
    addAll(a.get);
    a.get->add_option("ADDRESS", a.address, "7-bit chip address, 0x08 to 0x77")->required();
    a.get->add_option("REGISTER", a.reg, "register 0x00 to 0xff; none: read the current one");
    a.get->add_option("MODE", a.mode, "b (byte, the default) or w (16-bit word)");

    a.set = app.add_subcommand("set", "write a register as i2cset does: set 0x50 0x10 0x42");
    addYes(a.set);
    addAll(a.set);
    a.set->add_option("ADDRESS", a.address, "7-bit chip address, 0x08 to 0x77")->required();
    a.set->add_option("REGISTER", a.reg, "register 0x00 to 0xff")->required();
    a.set->add_option("VALUE", a.value,
                      "0x00 to 0xff, or 0x0000 to 0xffff for w; none: the register number alone");
    a.set->add_option("MODE", a.mode, "b (byte, the default) or w (16-bit word)");

    a.bench = app.add_subcommand("bench", "the default bench's chips, kept between runs");
    a.bench->require_subcommand(1);
    a.benchReset = a.bench->add_subcommand("reset", "erase the default bench's EEPROMs");
}

I2cToolsJob PrepareI2cToolsJob(const I2cToolsArguments& a) {
    I2cToolsJob job;
    if (a.detect != nullptr && a.detect->parsed()) {
        job.kind = I2cToolsJob::Kind::Detect;
        job.range = ChooseDetectRange(a.first, a.last, a.allAddresses);
        job.probe = a.readProbe    ? ProbeChoice::Read
                    : a.writeProbe ? ProbeChoice::Write
                                   : ProbeChoice::Auto;
    } else if (a.transfer != nullptr && a.transfer->parsed()) {
        job.kind = I2cToolsJob::Kind::Transfer;
        job.messages = ParseTransferArguments(a.transferArguments, a.allAddresses);
        job.verbose = a.verbose;
    } else if (a.get != nullptr && a.get->parsed()) {
        job.kind = I2cToolsJob::Kind::Get;
        const std::uint8_t address = ParseChipAddress(a.address, a.allAddresses);
        std::optional<std::uint8_t> reg;
        if (a.reg) reg = static_cast<std::uint8_t>(ParseBoundedNumber(*a.reg, 0xFF, "register"));
        job.mode = ParseDataMode(a.mode);
        job.messages = GetMessages(address, reg, job.mode);
    } else if (a.set != nullptr && a.set->parsed()) {
        job.kind = I2cToolsJob::Kind::Set;
        const std::uint8_t address = ParseChipAddress(a.address, a.allAddresses);
        const auto reg = static_cast<std::uint8_t>(ParseBoundedNumber(*a.reg, 0xFF, "register"));
        job.mode = ParseDataMode(a.mode);
        std::optional<std::uint16_t> value;
        if (a.value) {
            value = static_cast<std::uint16_t>(
                ParseBoundedNumber(*a.value, MaxValue(job.mode), "value"));
        }
        job.messages = SetMessages(address, reg, value, job.mode);
    } else if (a.benchReset != nullptr && a.benchReset->parsed()) {
        job.kind = I2cToolsJob::Kind::BenchReset;
    }
    return job;
}

int RunI2cToolsJob(CliSession& session, I2cToolsJob& job) {
    switch (job.kind) {
    case I2cToolsJob::Kind::Detect:
        return DetectDevices(session, job.range, job.probe);
    case I2cToolsJob::Kind::Transfer:
        return TransferMessagesCommand(session, job.messages, job.verbose);
    case I2cToolsJob::Kind::Get:
        return GetRegister(session, job.messages, job.mode);
    case I2cToolsJob::Kind::Set:
        return SetRegister(session, job.messages);
    case I2cToolsJob::Kind::None:
    case I2cToolsJob::Kind::BenchReset:
        break;
    }
    return kExitOk;
}

} // namespace kestrin::cli
