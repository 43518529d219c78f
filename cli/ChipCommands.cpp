/*
 * Registers the EEPROM programmer's commands and runs them. Each Add function binds options to a
 * shared ChipJobOptions and returns a handler that runs after the parse. A handler turns the
 * option texts into a part, an address and a range or placed image, and only then asks for the
 * session, so a mistake is refused before the bus is needed. The job functions run the Programmer,
 * report on stderr and return the exit status. Bad input leaves as a UsageError, while a job that
 * stops on the bus returns a status through Failure.
 */
#include "cli/Backend.h"
#include "cli/Commands.h"
#include "cli/Interrupt.h"
#include "cli/OptionNumbers.h"
#include "cli/ProgressLine.h"
#include "eeprom/AccessNumbers.h"
#include "eeprom/ImageError.h"
#include "eeprom/ImageFile.h"
#include "eeprom/ImagePlacement.h"
#include "eeprom/JobText.h"
#include "eeprom/Programmer.h"
#include "platform/Conversion.h"

#include <CLI/CLI.hpp>

#include <iomanip>
#include <memory>
#include <optional>
#include <ostream>

namespace kestrin::cli {

namespace {

// Numbers stay as text until the handler runs, so that an empty field can mean "not given" and a
// refusal can quote what was typed.
struct ChipJobOptions {
    std::string chip;         ///< --chip NAME, required
    std::string adr = "A0";   ///< --adr, the device's write address, hex
    std::string start;        ///< --start, empty: 0
    std::string size;         ///< --size, empty: the image's, or to the chip's end
    std::string format;       ///< --format, empty: by the file's extension
    std::string fill;         ///< --fill VALUE for the gaps of an image, empty: none
    bool cut = false;         ///< --cut: an image longer than the range is cut, not refused
    bool noVerify = false;    ///< --no-verify
    std::string value = "FF"; ///< erase: the value, hex
    std::string file;         ///< FILE: the image
};

// Gives the catalogue's own entry; an empty or unknown name throws, so callers need no null check.
const chips::ChipInfo& Chip(const ChipJobOptions& options) {
    if (options.chip.empty()) throw UsageError("give the chip with --chip (see kestrin-cli chips)");
    const chips::ChipInfo* chip = chips::FindChip(options.chip);
    if (!chip) {
        throw UsageError("unknown chip '" + platform::PrintableText(options.chip) +
                         "' (kestrin-cli chips lists them)");
    }
    return *chip;
}

// Gives the base address that the programmer starts from, with the read/write bit and the part's
// block bits clear.
std::uint8_t DeviceAdr(const ChipJobOptions& options, const chips::ChipInfo& chip) {
    const auto adr = eeprom::ParseDeviceAdr(options.adr);
    // The range is tested before the cast to eight bits, which would turn 1A0 into A0. An odd
    // number is refused because bit 0 is the bus's read/write bit.
    if (!adr || *adr < 0 || *adr > 0xFF || (*adr & 1)) {
        throw UsageError("--adr '" + platform::PrintableText(options.adr) +
                         "' is no device write address (hex, even, 00 to FE)");
    }
    const auto device = static_cast<std::uint8_t>(*adr);
    // A 24C16 has eight blocks, so its mask is (8 - 1) << 1 = 0E. AE & 0E is not zero, and the
    // message offers AE & ~0E = A0. A part with one block has mask 0 and takes any even address.
    if (device & chip.BlockBits()) {
        throw UsageError("a " + std::string(chip.name) + " takes address bits " +
                         platform::IntToHex(chip.BlockBits(), 2) +
                         " for its blocks: give its first address " +
                         platform::IntToHex(device & ~chip.BlockBits(), 2) + ", not " +
                         platform::IntToHex(device, 2));
    }
    return device;
}

/// A count or address: decimal, or hex after "0x" or "$". Whether it fits the chip is the
/// range's check; one past 32 bits fits no chip and is too large here.
std::optional<std::uint32_t> Number(const std::string& text, const char* option) {
    // Keeps "not given" apart from an explicit 0, so that the range's default can apply.
    if (text.empty()) return std::nullopt;
    return ParseOptionNumber(option, text, 0, 0xFFFFFFFF, "no chip has that many bytes");
}

std::uint8_t HexByte(const std::string& text, const char* option) {
    // Stays -1 for empty text and for text that does not convert, so both fall into the range
    // check below and get the same message as 100, which is past FF.
    std::int32_t value = -1;
    try {
        if (!text.empty()) value = platform::HexTextToInt(text);
    } catch (const platform::ConversionError&) {
    }
    if (value < 0 || value > 0xFF) {
        throw UsageError(std::string(option) + " '" + platform::PrintableText(text) +
                         "' is no hex byte (00 to FF)");
    }
    return static_cast<std::uint8_t>(value);
}

// Only converts the texts; whether start and size fit the part is decided in PlaceImage or
// ChooseRange.
eeprom::RangeOptions Range(const ChipJobOptions& options) {
    eeprom::RangeOptions range;
    range.start = Number(options.start, "--start");
    range.size = Number(options.size, "--size");
    // An unset fill differs from a fill of 00: without one the gaps of the image are left as they
    // are on the chip.
    if (!options.fill.empty()) range.fill = HexByte(options.fill, "--fill");
    range.cut = options.cut;
    return range;
}

/// The image file placed on the chip, every check done; throws UsageError.
eeprom::ChipRange LoadImage(const ChipJobOptions& options, const chips::ChipInfo& chip,
                            const std::string& file) {
    try {
        // The format is settled from the name and --format before the file is read, so a wrong
        // format is refused first.
        const eeprom::ImageFormat format = eeprom::ChooseFormat(file, options.format);
        const eeprom::ImageBytes image = eeprom::ReadImageFile(file, format, chip.size);
        return eeprom::PlaceImage(image, format, chip, Range(options), file);
    } catch (const eeprom::ImageError& e) {
        // Both kinds of error become UsageError here, so the handlers see a single kind of refusal
        // for a bad file and a bad range.
        throw UsageError(e.what());
    } catch (const eeprom::RangeError& e) {
        throw UsageError(e.what());
    }
}

// The range for read and erase, which have no image to take a length from.
eeprom::AddressSpan ChosenRange(const ChipJobOptions& options, const chips::ChipInfo& chip) {
    try {
        return eeprom::ChooseRange(chip, Range(options));
    } catch (const eeprom::RangeError& e) {
        throw UsageError(e.what());
    }
}

/// The exit status of a job that did not complete, with its line on stderr.
int Failure(CliSession& session, const std::string& text, const eeprom::JobReport& report) {
    // A cancelled job is no bus error: its status comes from StoppedByInterrupt, which also
    // records that work was cut short.
    if (report.outcome == eeprom::JobOutcome::Cancelled) {
        session.Err() << "interrupted: " << text << '\n';
        return StoppedByInterrupt();
    }
    session.Err() << "Error: " << text << '\n';
    return kExitBusError;
}

// Expects an address that has passed DeviceAdr, since block bits already set in it would clash
// with those added for each block.
eeprom::Programmer MakeProgrammer(CliSession& session, const chips::ChipInfo& chip,
                                  std::uint8_t adr) {
    return eeprom::Programmer(session.Driver(), session.Ticks(), chip, adr);
}

/// Writes, then verifies unless told not to; one summary line either way.
int WriteAndVerify(CliSession& session, bool noVerify, const chips::ChipInfo& chip,
                   std::uint8_t adr, const eeprom::ChipRange& range) {
    auto programmer = MakeProgrammer(session, chip, adr);
    eeprom::JobReport write;
    {
        // The inner block ends the ProgressLine's life before the summary is written to stderr.
        // The verify below and the other jobs do the same.
        ProgressLine progress(session, range.GivenCount());
        write = programmer.Write(range, progress.Fn());
    }
    // A write that stopped returns before the verify, so the status tells why it stopped and not
    // that bytes differ.
    if (!write.Completed())
        return Failure(session, eeprom::DescribeJob(chip, write, "written"), write);
    if (noVerify) {
        session.Err() << eeprom::DescribeJob(chip, write, "written") << '\n';
        return kExitOk;
    }
    eeprom::JobReport verify;
    {
        ProgressLine progress(session, range.GivenCount());
        verify = programmer.Verify(range, progress.Fn());
    }
    // One text covers both jobs, and it also serves when the verify itself is cut short.
    const std::string text = eeprom::DescribeWriteAndVerify(chip, write, verify);
    if (!verify.Completed()) return Failure(session, text, verify);
    session.Err() << text << '\n';
    // A verify that ran to its end but found differences is a completed job, so it gets its own
    // status, 3, and not the bus error's.
    return verify.differences == 0 ? kExitOk : kExitVerifyFailed;
}

/// The part and its device address, the arguments every programmer command takes.
struct ChipTarget {
    // Not null when it comes from Target, which fills it from a reference.
    const chips::ChipInfo* chip;
    std::uint8_t adr;
};

// The part is looked up first because the address check needs its block bits.
ChipTarget Target(const ChipJobOptions& options) {
    const chips::ChipInfo& chip = Chip(options);
    return {&chip, DeviceAdr(options, chip)};
}

// Expects `out` to be made already by the caller; `file` is used only for the message.
int ReadChip(CliSession& session, const ChipTarget& target, const eeprom::AddressSpan& span,
             eeprom::ImageFormat format, const std::string& file, eeprom::ImageFileOut& out) {
    const chips::ChipInfo& chip = *target.chip;
    // The buffer is sized up front because Read is given only a start and this buffer, so its size
    // is what sets the length.
    std::vector<std::uint8_t> bytes(span.length);
    auto programmer = MakeProgrammer(session, chip, target.adr);
    eeprom::JobReport read;
    {
        ProgressLine progress(session, span.length);
        read = programmer.Read(span.start, bytes, progress.Fn());
    }
    const std::string text = eeprom::DescribeJob(chip, read, "read");
    // Only a whole read becomes a file: half an image would pass for a whole one later.
    if (!read.Completed()) return Failure(session, text + ", no file written", read);
    try {
        out.Write(format, span.start, bytes);
    } catch (const eeprom::ImageError& e) {
        // The chip was read in full here, so a failure to store the image counts as an input error
        // and not as a bus error.
        throw UsageError(e.what());
    }
    session.Err() << text << " into " << platform::PrintableText(file) << '\n';
    return kExitOk;
}

// Compares without writing to the chip.
int VerifyChip(CliSession& session, const ChipTarget& target, const eeprom::ChipRange& range) {
    const chips::ChipInfo& chip = *target.chip;
    auto programmer = MakeProgrammer(session, chip, target.adr);
    eeprom::JobReport verify;
    {
        ProgressLine progress(session, range.GivenCount());
        verify = programmer.Verify(range, progress.Fn());
    }
    // A compare that stops early returns the bus error or interrupt status, even if it had found
    // differences by then; status 3 is kept for a full compare.
    if (!verify.Completed()) {
        return Failure(session, eeprom::DescribeJob(chip, verify, "compared"), verify);
    }
    session.Err() << eeprom::DescribeDifferences(chip, verify) << '\n';
    return verify.differences == 0 ? kExitOk : kExitVerifyFailed;
}

// The options of the programmer's commands, each registered where the command wants it.

std::shared_ptr<ChipJobOptions> AddChipOptions(CLI::App& command) {
    // The parser keeps references to these fields and fills them during the parse, after this
    // function has returned. The handler must hold the shared pointer so that the fields still
    // exist then.
    auto o = std::make_shared<ChipJobOptions>();
    command.add_option("--chip", o->chip, "the part, e.g. 24C256 (see: kestrin-cli chips)")
        ->required()
        ->type_name("NAME");
    // The default shown in the help is taken from the field's initial value, so changing "A0" in
    // the struct changes both.
    command.add_option("--adr", o->adr, "device write address, hex")->capture_default_str();
    command.add_option("--start", o->start, "first chip address (default 0; 0x or $ for hex)")
        ->type_name("ADR");
    command.add_option("--size", o->size, "bytes (default: the image's, or to the chip's end)")
        ->type_name("N");
    return o;
}

void AddImageOptions(CLI::App& command, ChipJobOptions& o, const char* what) {
    // A name without dashes makes FILE a positional argument in CLI11.
    command.add_option("FILE", o.file, what)->required();
    command
        .add_option("--format", o.format,
                    "bin, hex, srec, s19, s28 or s37 (default: by the file's extension)")
        ->type_name("FMT");
}

// Verify takes these options too: an image written with --fill or --cut must be placed the same
// way again to compare equal.
void AddWriteOptions(CLI::App& command, ChipJobOptions& o) {
    command
        .add_option("--fill", o.fill,
                    "hex value for the gaps of a HEX or S-record image (default: left as they "
                    "are)")
        ->type_name("HEX");
    command.add_flag("--cut", o.cut, "cut an image longer than the range instead of refusing it");
}

// Kept apart from the write options because erase needs it but has no image to fill or cut.
void AddNoVerifyFlag(CLI::App& command, ChipJobOptions& o) {
    command.add_flag("--no-verify", o.noVerify, "skip the verify after writing");
}

} // namespace

CommandHandler AddChipsCommand(CLI::App& command) {
    command.footer(
        "Example:\n"
        "  kestrin-cli chips   name, bytes, page size, word address and blocks of each\n");
    // Lists the catalogue without asking for a session, so it needs no port or bench.
    return [](CommandRun& run) {
        std::ostream& out = run.Out();
        out << "chip      bytes   page  address  blocks\n";
        for (const chips::ChipInfo& chip : chips::Chips()) {
            // setw holds for one field only, while left and right stay in force, so alignment is
            // switched around the name and each width is given again. A word address of 2 bytes
            // prints as 16 bit.
            out << std::left << std::setw(8) << chip.name << std::right << std::setw(8) << chip.size
                << std::setw(7) << chip.pageSize << std::setw(6) << 8 * chip.wordAddressBytes
                << " bit" << std::setw(8) << chip.Blocks() << '\n';
        }
        return int{kExitOk};
    };
}

CommandHandler AddReadCommand(CLI::App& command) {
    auto o = AddChipOptions(command);
    AddImageOptions(command, *o, "image file to write (.bin, .hex, .s19, .srec, ...)");
    command.footer("Examples:\n"
                   "  kestrin-cli read --chip 24C256 --adr AE whole.hex\n"
                   "  kestrin-cli read --chip 24C02 --start 0x10 --size 32 part.s19\n");
    return [o](CommandRun& run) {
        // The order matters: the range is measured against the part, so the target must be known
        // first.
        const ChipTarget target = Target(*o);
        const eeprom::AddressSpan span = ChosenRange(*o, *target.chip);
        // The bench file or a chip's image is refused before anything else is made of the name.
        RefuseBenchFilesAsOutputs(run.Global(), o->file);
        eeprom::ImageFormat format;
        try {
            format = eeprom::ChooseFormat(o->file, o->format);
            // A range the file cannot hold is refused before the chip is read.
            const std::string problem = eeprom::ImageRangeProblem(format, span.start, span.length);
            // Thrown so that a range problem and a bad format leave through the same catch.
            if (!problem.empty()) throw eeprom::ImageError(problem);
        } catch (const eeprom::ImageError& e) {
            throw UsageError(e.what());
        }
        // The output is made before the session and the first transfer: a target that cannot
        // be written is found before the chip is read, not after.
        std::optional<eeprom::ImageFileOut> out;
        // The optional lets the file be made inside the try and still live on until ReadChip has
        // written it.
        try {
            out.emplace(o->file);
        } catch (const eeprom::ImageError& e) {
            throw UsageError(e.what());
        }
        // The session is first asked for here, after every check has passed and the output is
        // open.
        return ReadChip(run.Session(), target, span, format, o->file, *out);
    };
}

CommandHandler AddWriteCommand(CLI::App& command) {
    auto o = AddChipOptions(command);
    AddImageOptions(command, *o, "image file to read (.bin, .hex, .s19, .srec, ...)");
    AddWriteOptions(command, *o);
    AddNoVerifyFlag(command, *o);
    command.footer("Examples:\n"
                   "  kestrin-cli write --chip 24C256 --adr AE whole.hex   page by page, then "
                   "verified\n"
                   "  kestrin-cli write --chip 24C02 --fill 00 part.s19    the gaps become 00\n");
    return [o](CommandRun& run) {
        const ChipTarget target = Target(*o);
        // The whole image is read and placed in memory before the session is asked for, so a bad
        // file leaves the chip untouched.
        const eeprom::ChipRange range = LoadImage(*o, *target.chip, o->file);
        return WriteAndVerify(run.Session(), o->noVerify, *target.chip, target.adr, range);
    };
}

CommandHandler AddVerifyCommand(CLI::App& command) {
    auto o = AddChipOptions(command);
    AddImageOptions(command, *o, "image file to compare with");
    AddWriteOptions(command, *o);
    command.footer("Example:\n"
                   "  kestrin-cli verify --chip 24C256 --adr AE whole.bin   exit 3 when bytes "
                   "differ\n");
    // Follows the same steps as write up to the placed image, then only compares.
    return [o](CommandRun& run) {
        const ChipTarget target = Target(*o);
        const eeprom::ChipRange range = LoadImage(*o, *target.chip, o->file);
        return VerifyChip(run.Session(), target, range);
    };
}

CommandHandler AddEraseCommand(CLI::App& command) {
    auto o = AddChipOptions(command);
    command.add_option("--value", o->value, "the value, hex")->capture_default_str();
    AddNoVerifyFlag(command, *o);
    command.footer("Example:\n"
                   "  kestrin-cli erase --chip 24C02 --value FF\n");
    return [o](CommandRun& run) {
        const ChipTarget target = Target(*o);
        const eeprom::AddressSpan span = ChosenRange(*o, *target.chip);
        // Checked before the session is asked for, like the range, so a mistyped value writes
        // nothing.
        const std::uint8_t value = HexByte(o->value, "--value");
        // Erasing is writing an image of one repeated value, so it shares the write's verify and
        // exit statuses. With --start 0x10 --size 32 --value 00 the image is 32 zero bytes for
        // chip addresses 10 to 2F hex.
        return WriteAndVerify(
            run.Session(), o->noVerify, *target.chip, target.adr,
            eeprom::ChipRange::Whole(span.start, std::vector<std::uint8_t>(span.length, value)));
    };
}

} // namespace kestrin::cli
