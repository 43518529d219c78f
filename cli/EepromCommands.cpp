#include "cli/Backend.h"
#include "cli/Commands.h"

#include "cli/Interrupt.h"
#include "cli/OptionNumbers.h"
#include "cli/ProgressLine.h"
#include "eeprom/AccessNumbers.h"
#include "eeprom/EepromAccess.h"
#include "eeprom/ImageError.h"
#include "eeprom/ImageTransfer.h"
#include "platform/Conversion.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <ostream>
#include <vector>

namespace kestrin::cli {

namespace {

constexpr const char* kInvalidSelection = "Invalid size or address selected.";

struct EepromOptions {
    std::string adr = "A0";   ///< the device's write address, hex
    int type = 8;             ///< 8 or 16 bit word addresses
    std::string size = "128"; ///< empty for load: the whole file
};

struct Target {
    std::uint8_t deviceAdr;
    eeprom::AddressType type;
    std::int32_t size;
    bool sizeGiven = true; ///< false: load writes the whole file, up to kMaxDumpSize
};

/// The sizes and addresses the dump window accepts; anything else is refused naming the
/// option and what is wrong with it, as the programmer's commands do.
Target ParseTarget(const EepromOptions& options) {
    const bool sizeGiven = !options.size.empty();
    const auto size = sizeGiven ? ParseOptionNumber("--size", options.size, 1, eeprom::kMaxDumpSize,
                                                    "dump and load take 1 to 32767 bytes")
                                : eeprom::kMaxDumpSize;
    const auto adr = eeprom::ParseDeviceAdr(options.adr);
    if (!adr) {
        throw UsageError("--adr '" + platform::PrintableText(options.adr) +
                         "' is no device write address (hex, 00 to FE)");
    }
    if (options.type != 8 && options.type != 16) throw UsageError(kInvalidSelection);
    const auto device = static_cast<std::uint8_t>(*adr & 0xFF);
    if (device == eeprom::kNoDevice) throw UsageError("FF is the no-device address: give --adr");
    return {device, options.type == 16 ? eeprom::AddressType::Bits16 : eeprom::AddressType::Bits8,
            static_cast<std::int32_t>(size), sizeGiven};
}

void PrintDump(std::ostream& out, const std::vector<std::uint8_t>& bytes) {
    const int digits = platform::HexDigits(static_cast<std::int32_t>(bytes.size()) - 1);
    for (std::size_t row = 0; row < bytes.size(); row += 16) {
        std::string hex;
        std::string text;
        for (std::size_t i = row; i < row + 16; ++i) {
            if (i < bytes.size()) {
                hex += ' ' + platform::IntToHex(bytes[i], 2);
                // A terminal shows only ASCII reliably; the window's text column shows more.
                text += (bytes[i] >= 0x20 && bytes[i] < 0x7F) ? static_cast<char>(bytes[i]) : '.';
            } else {
                hex += "   ";
            }
        }
        out << platform::IntToHex(static_cast<std::uint32_t>(row), digits) << ' ' << hex << "  "
            << text << '\n';
    }
}

int BusOutcome(CliSession& session) {
    session.ReportBusState();
    return session.BusFailed() ? kExitBusError : kExitOk;
}

/// A byte the device did not answer for: the run stops there instead of going on with FF.
struct NoAnswer {
    std::uint8_t deviceAdr;
    std::int32_t adr;
    /// Load only: how the byte's write ended.
    eeprom::CheckedByteWrite::Outcome outcome = eeprom::CheckedByteWrite::Outcome::NotAnswered;
};

NoAnswer NoAnswerAt(const Target& target, std::int32_t adr) {
    const auto at = eeprom::LocateByte(target.deviceAdr, target.type, adr);
    return {at ? at->deviceAdr : target.deviceAdr, adr};
}

/// A failed bus check is named by its status text, anything else as the address reached.
int NoAnswerOutcome(CliSession& session, const NoAnswer& stop, const std::string& tail) {
    session.ReportBusState();
    if (!session.BusFailed()) {
        const std::string device = platform::IntToHex(stop.deviceAdr, 2);
        const std::string at = platform::IntToHex(static_cast<std::uint32_t>(stop.adr), 4);
        session.Err() << "Error: ";
        switch (stop.outcome) {
        case eeprom::CheckedByteWrite::Outcome::Refused:
            session.Err() << device << " did not acknowledge byte " << at;
            break;
        case eeprom::CheckedByteWrite::Outcome::Unfinished:
            session.Err() << "the chip at " << device << " did not finish writing " << at
                          << " within " << eeprom::kWriteCycleTimeoutMs << " ms";
            break;
        case eeprom::CheckedByteWrite::Outcome::NotAnswered:
        case eeprom::CheckedByteWrite::Outcome::Written:
            session.Err() << "no answer from " << device << " at address " << at;
            break;
        }
        session.Err() << tail << '\n';
    }
    return kExitBusError;
}

/// Saves the EEPROM into `file`, or prints a hex dump when `file` is empty.
int DumpEeprom(CliSession& session, const Target& target, const std::string& file) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(static_cast<std::size_t>(target.size));
    const eeprom::ByteReader read = [&](std::int32_t adr) {
        std::uint8_t value = 0xFF;
        if (!eeprom::ReadEepromByte(session.Driver(), target.deviceAdr, target.type, adr, value)) {
            throw NoAnswerAt(target, adr);
        }
        bytes.push_back(value);
        return value;
    };
    ProgressLine progress(session, target.size);
    const eeprom::StepFn step = [&](std::int32_t done) { return progress.Step(done); };
    try {
        if (file.empty()) {
            for (std::int32_t a = 0; a < target.size; ++a) {
                read(a);
                if (!step(a + 1)) break;
            }
            progress.Clear();
            PrintDump(session.Out(), bytes);
        } else {
            // Stopped, the dump keeps the old file: a short one would pass for a whole dump.
            eeprom::SaveImage(file, target.size, read, step, eeprom::StoppedSave::KeepsTheOldFile);
        }
    } catch (const eeprom::ImageError& e) {
        throw UsageError(e.what());
    } catch (const NoAnswer& stop) {
        progress.Clear();
        return NoAnswerOutcome(session, stop, ""); // and no file: half a dump looks whole
    }
    progress.Clear();
    // A stop signal after the last byte cut nothing: the dump is whole.
    if (static_cast<std::int32_t>(bytes.size()) < target.size) {
        session.Err() << "interrupted after " << bytes.size() << " bytes"
                      << (file.empty() ? ""
                                       : ", " + platform::PrintableText(file) + " left as it was")
                      << '\n';
        return StoppedByInterrupt();
    }
    return BusOutcome(session);
}

/// Writes `file` into the EEPROM byte by byte, polling for the acknowledge after each byte.
int LoadEeprom(CliSession& session, const Target& target, const std::string& file) {
    std::int32_t written = 0;
    const eeprom::ByteWriter write = [&](std::int32_t adr, std::uint8_t value) {
        // The byte's acknowledge, and then its block's after the write cycle, are the chip's
        // word that it took the byte.
        const eeprom::CheckedByteWrite result = eeprom::WriteEepromByteChecked(
            session.Driver(), session.Ticks(), target.deviceAdr, target.type, adr, value);
        if (result.outcome != eeprom::CheckedByteWrite::Outcome::Written) {
            throw NoAnswer{result.deviceAdr, adr, result.outcome};
        }
        ++written;
    };
    std::error_code error;
    const auto fileSize = std::filesystem::file_size(file, error);
    // A HEX or S-record file goes in by its records, at their addresses, never as its text.
    const bool records = eeprom::IsRecordImage(file);
    std::int64_t total = target.size;
    try {
        total = eeprom::LoadCount(file, target.size);
    } catch (const eeprom::ImageError& e) {
        throw UsageError(e.what());
    }
    ProgressLine progress(session, total);
    try {
        written = eeprom::LoadImage(file, target.size, write,
                                    [&](std::int32_t done) { return progress.Step(done); });
    } catch (const eeprom::ImageError& e) {
        throw UsageError(e.what());
    } catch (const NoAnswer& stop) {
        progress.Clear();
        return NoAnswerOutcome(session, stop, ": wrote " + std::to_string(written) + " bytes");
    }
    progress.Clear();
    // A stop signal after the last byte cut nothing short.
    const bool cut = Interrupted() && written < total;
    session.Err() << (cut ? "interrupted: wrote " : "wrote ") << written << " bytes";
    // The load keeps its limit, but a file cut short by it is no longer cut without a word.
    if (!error && !records && !cut && fileSize > static_cast<std::uintmax_t>(target.size)) {
        session.Err() << " (the first " << target.size << " of the " << fileSize
                      << " bytes in the file, as --size says)";
    }
    session.Err() << '\n';
    if (cut) return StoppedByInterrupt();
    return BusOutcome(session);
}

struct EepromArguments {
    EepromOptions options;
    std::string file;
};

std::shared_ptr<EepromArguments> AddEepromOptions(CLI::App& command, const char* sizeHelp,
                                                  const char* defaultSize) {
    auto a = std::make_shared<EepromArguments>();
    a->options.size = defaultSize;
    command.add_option("--adr", a->options.adr, "device write address, hex")->capture_default_str();
    command.add_option("--type", a->options.type, "word address size: 8 or 16 bit")
        ->check(CLI::IsMember({8, 16}))
        ->capture_default_str();
    CLI::Option* size = command.add_option("--size", a->options.size, sizeHelp);
    if (*defaultSize != '\0') size->capture_default_str();
    return a;
}

} // namespace

CommandHandler AddDumpCommand(CLI::App& command) {
    auto a = AddEepromOptions(command, "bytes, 1 to 32767", "128");
    command.add_option("FILE", a->file, "image file to write (raw bytes)");
    command.footer("Examples:\n"
                   "  kestrin-cli dump                                   the 24C02 at A0 as hex\n"
                   "  kestrin-cli dump --adr AE --type 16 --size 256 image.bin\n");
    return [a](CommandRun& run) {
        const Target target = ParseTarget(a->options); // before the calibration
        RefuseBenchFilesAsOutputs(run.Global(), a->file);
        return DumpEeprom(run.Session(), target, a->file);
    };
}

CommandHandler AddLoadCommand(CLI::App& command) {
    auto a = AddEepromOptions(command, "bytes to write, 1 to 32767 (default: the whole file)", "");
    command.add_option("FILE", a->file, "image file to read (raw bytes)")->required();
    command.footer("Example:\n"
                   "  kestrin-cli load --adr AE --type 16 --size 256 image.bin\n");
    return [a](CommandRun& run) {
        const Target target = ParseTarget(a->options);
        // Without --size the whole file goes in, so a file that load cannot take whole is
        // refused before anything is written, rather than cut.
        std::error_code error;
        const auto fileSize = std::filesystem::file_size(a->file, error);
        if (!target.sizeGiven && !error && !eeprom::IsRecordImage(a->file) &&
            fileSize > std::uintmax_t{eeprom::kMaxDumpSize}) {
            throw UsageError("\"" + a->file + "\" holds " + std::to_string(fileSize) +
                             " bytes, more than load writes (" +
                             std::to_string(eeprom::kMaxDumpSize) +
                             "): give --size to write its first bytes, or use write --chip");
        }
        return LoadEeprom(run.Session(), target, a->file);
    };
}

} // namespace kestrin::cli
