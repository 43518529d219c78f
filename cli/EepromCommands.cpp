#include "cli/Commands.h"

#include "cli/EepromBytes.h"
#include "platform/Conversion.h"

#include <unistd.h>

#include <fstream>
#include <ostream>
#include <vector>

namespace kestrin::cli {

namespace {

constexpr const char* kInvalidSelection = "Invalid size or address selected.";

struct Target {
    std::uint8_t deviceAdr;
    AddressType type;
    std::int32_t size;
};

/// The sizes and addresses the dump window accepts; anything else is refused with its text.
Target ParseTarget(const EepromOptions& options) {
    const auto size = platform::TryStrToInt(options.size);
    std::optional<std::int32_t> adr;
    try {
        adr = platform::HexTextToInt(options.adr);
    } catch (const platform::ConversionError&) {
    }
    if (!size || !adr || *size < 1 || *size > 32767 || (options.type != 8 && options.type != 16)) {
        throw UsageError(kInvalidSelection);
    }
    const auto device = static_cast<std::uint8_t>(*adr & 0xFF);
    if (device == 0xFF) throw UsageError("FF is the no-device address: give --adr");
    return {device, options.type == 16 ? AddressType::Bits16 : AddressType::Bits8, *size};
}

/// Shows "1234/32768 bytes" on a terminal, nothing when stderr is a file or a pipe.
class Progress {
public:
    Progress(std::ostream& err, std::int32_t total)
        : err_(err), total_(total), shown_(::isatty(STDERR_FILENO) == 1 && total >= 1024) {}
    ~Progress() {
        if (shown_) err_ << '\n';
    }
    void Step(std::int32_t done) {
        if (shown_ && (done % 256 == 0 || done == total_)) {
            err_ << '\r' << done << '/' << total_ << " bytes" << std::flush;
        }
    }

private:
    std::ostream& err_;
    std::int32_t total_;
    bool shown_;
};

int HexDigitsFor(std::int32_t value) {
    int digits = 1;
    for (std::int64_t p = 16; value >= p && digits < 8; p *= 16) ++digits;
    return digits;
}

void PrintDump(std::ostream& out, const std::vector<std::uint8_t>& bytes) {
    const int digits = HexDigitsFor(static_cast<std::int32_t>(bytes.size()) - 1);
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

} // namespace

int DumpEeprom(CliSession& session, const EepromOptions& options, const std::string& file) {
    const Target target = ParseTarget(options);
    std::ofstream out;
    if (!file.empty()) {
        out.open(file, std::ios::binary | std::ios::trunc);
        if (!out) throw UsageError("cannot create " + file);
    }
    std::vector<std::uint8_t> bytes;
    bytes.reserve(static_cast<std::size_t>(target.size));
    {
        Progress progress(session.Err(), target.size);
        for (std::int32_t a = 0; a < target.size; ++a) {
            const std::uint8_t b = ReadEepromByte(session.Driver(), target.deviceAdr, target.type, a);
            bytes.push_back(b);
            if (out.is_open()) out.put(static_cast<char>(b));
            progress.Step(a + 1);
        }
    }
    if (out.is_open()) {
        out.close();
        if (!out) throw UsageError("cannot write " + file);
    } else {
        PrintDump(session.Out(), bytes);
    }
    session.ReportBusState();
    return session.BusFailed() ? kExitBusError : kExitOk;
}

int LoadEeprom(CliSession& session, const EepromOptions& options, const std::string& file) {
    const Target target = ParseTarget(options);
    std::ifstream in(file, std::ios::binary);
    if (!in) throw UsageError("cannot open " + file);
    std::vector<std::uint8_t> bytes;
    for (char c; bytes.size() < static_cast<std::size_t>(target.size) && in.get(c);) {
        bytes.push_back(static_cast<std::uint8_t>(c));
    }
    if (in.bad()) throw UsageError("cannot read " + file);
    std::int32_t written = 0;
    {
        Progress progress(session.Err(), static_cast<std::int32_t>(bytes.size()));
        for (std::size_t a = 0; a < bytes.size(); ++a) {
            WriteEepromByte(session.Driver(), session.Ticks(), target.deviceAdr, target.type,
                            static_cast<std::int32_t>(a), bytes[a]);
            progress.Step(++written);
        }
    }
    session.Err() << "wrote " << written << " bytes\n";
    session.ReportBusState();
    return session.BusFailed() ? kExitBusError : kExitOk;
}

} // namespace kestrin::cli
