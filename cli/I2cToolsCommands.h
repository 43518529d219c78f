#pragma once
// The commands that speak the habits of i2c-tools: detect (i2cdetect), transfer
// (i2ctransfer), get and set (i2cget, i2cset), and bench reset for the default bench's chips.
// Their arguments are read before the bus is opened, so that a typo costs no calibration.

#include "bus/MessageTransfer.h"
#include "cli/CliSession.h"
#include "cli/DetectGrid.h"
#include "cli/RegisterAccess.h"

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace kestrin::cli {

/// What the command line gave these commands, as CLI11 fills it.
struct I2cToolsArguments {
    CLI::App* detect = nullptr;
    CLI::App* transfer = nullptr;
    CLI::App* get = nullptr;
    CLI::App* set = nullptr;
    CLI::App* bench = nullptr;
    CLI::App* benchReset = nullptr;

    bool yes = false;                 ///< -y: there is nothing to confirm, taken for the habit
    bool allAddresses = false;        ///< -a
    bool readProbe = false;           ///< detect -r
    bool writeProbe = false;          ///< detect -q
    bool verbose = false;             ///< transfer -v
    std::optional<std::string> first; ///< detect FIRST
    std::optional<std::string> last;  ///< detect LAST
    std::vector<std::string> transferArguments;
    std::string address;              ///< get and set: the chip
    std::optional<std::string> reg;   ///< get: optional, set: required
    std::optional<std::string> value; ///< set; none: a short write
    std::optional<std::string> mode;  ///< get and set: b or w
};

/// Adds the commands to `app`; `arguments` must outlive the parse.
void AddI2cToolsCommands(CLI::App& app, I2cToolsArguments& arguments);

/// One of the commands, its arguments checked and turned into what runs.
struct I2cToolsJob {
    enum class Kind { None, Detect, Transfer, Get, Set, BenchReset };
    Kind kind = Kind::None;
    DetectRange range;
    ProbeChoice probe = ProbeChoice::Auto;
    std::vector<bus::I2cMessage> messages; ///< transfer, get and set
    DataMode mode = DataMode::Byte;
    bool verbose = false;
};

/// Which command was chosen and what it does; Kind::None when none of these. Throws
/// std::invalid_argument (or UsageError) for arguments that cannot be used.
I2cToolsJob PrepareI2cToolsJob(const I2cToolsArguments& arguments);

/// Runs a job that needs the bus.
int RunI2cToolsJob(CliSession& session, I2cToolsJob& job);

/// `bench reset`: erases the default bench's kept chips; needs no bus. Refused with --sim
/// BENCH.ini, whose images are the bench file's own.
int ResetDefaultBench(const GlobalOptions& options, std::ostream& out);

// The commands, one file each.
int DetectDevices(CliSession& session, const DetectRange& range, ProbeChoice probe);
int TransferMessagesCommand(CliSession& session, std::vector<bus::I2cMessage>& messages,
                            bool verbose);
int GetRegister(CliSession& session, std::vector<bus::I2cMessage>& messages, DataMode mode);
int SetRegister(CliSession& session, std::vector<bus::I2cMessage>& messages);

/// Sends the messages as one transfer; when it does not complete, says why on stderr (the
/// bus check's status text, or the message that was refused). True when it completed.
bool SendTransfer(CliSession& session, std::vector<bus::I2cMessage>& messages);

/// The one line for a transfer that did not complete, naming the message and its address;
/// empty when it did. A failed bus check says nothing here: its status text is reported.
std::string TransferFailure(const bus::TransferResult& result,
                            const std::vector<bus::I2cMessage>& messages);

} // namespace kestrin::cli
