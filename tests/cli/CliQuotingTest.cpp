// kestrin-cli's messages quote what was typed: an option's value, a word, a file name. A value
// that holds an escape sequence or a control byte is shown spelled out, so it can neither
// recolour or rewrite the terminal nor make the message unreadable, and the run ends as it
// would with any other bad value. Each case runs the real program and looks at the bytes
// it wrote.
#include "CliRun.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using kestrin::testing::kNoSettings;

// What a hostile or mistyped value holds: a colour-changing escape sequence, a control byte,
// and the one-character form of ESC [ (U+009B, which terminals also obey) in UTF-8.
const std::string kValue = "\x1b[31mX\x01\xc2\x9b";
// The same value as the messages must show it.
const std::string kShown = "\\x1B[31mX\\x01\\xC2\\x9B";

struct QuotingCase {
    const char* name;
    /// After --ini (no settings) unless the case gives its own; "{V}" stands for the value, "{D}"
    /// for a scratch folder that holds "b{V}.ini" (a bench file) and "dir{V}" (a folder).
    std::vector<std::string> args;
    int code;
    /// The message, with the value as it must be shown ("{S}").
    std::string errHas;
};

void PrintTo(const QuotingCase& c, std::ostream* os) {
    *os << c.name;
}

std::string Fill(std::string text, const std::string& folder, const std::string& value) {
    for (const auto& [mark, with] :
         {std::pair<std::string, std::string>{"{D}", folder}, {"{V}", value}, {"{S}", kShown}}) {
        for (std::size_t at = text.find(mark); at != std::string::npos;
             at = text.find(mark, at + with.size()))
            text.replace(at, mark.size(), with);
    }
    return text;
}

/// The first byte a terminal would take as a control: anything below a blank but the line
/// end, DEL, and the C1 controls in UTF-8 (C2 80 to C2 9F); npos when there is none.
std::size_t FirstControlByte(const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if ((byte < 0x20 && byte != '\n') || byte == 0x7F) return i;
        if (byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) <= 0x9F)
            return i;
    }
    return std::string::npos;
}

class CliQuoting : public ::testing::TestWithParam<QuotingCase> {};

TEST_P(CliQuoting, ShowsTheValueEscapedAndEndsAsBefore) {
    const QuotingCase& c = GetParam();
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const std::string folder = scratch.path().toStdString();
    {
        QFile bench(QString::fromStdString(folder + "/b" + kValue + ".ini"));
        ASSERT_TRUE(bench.open(QIODevice::WriteOnly));
        bench.write("[Bench]\nLPT1=378\n[Device0]\nType=24C02\nAdr=A0\n");
    }
    ASSERT_TRUE(QDir(scratch.path()).mkdir(QString::fromStdString("dir" + kValue)));

    QStringList arguments;
    if (std::find(c.args.begin(), c.args.end(), "--ini") == c.args.end())
        arguments << "--ini" << QString::fromStdString(kNoSettings);
    for (const std::string& a : c.args)
        arguments << QString::fromStdString(Fill(a, folder, kValue));
    QProcess cli;
    cli.setWorkingDirectory(scratch.path());
    cli.start(KESTRIN_CLI_PATH, arguments);
    ASSERT_TRUE(cli.waitForFinished(60000));
    const std::string out = cli.readAllStandardOutput().toStdString();
    const std::string err = cli.readAllStandardError().toStdString();

    EXPECT_EQ(cli.exitCode(), c.code) << err;
    const std::string expected = Fill(c.errHas, folder, kShown);
    EXPECT_NE(err.find(expected), std::string::npos) << "expected: " << expected << "\n" << err;
    EXPECT_EQ(FirstControlByte(err), std::string::npos) << err;
    EXPECT_EQ(FirstControlByte(out), std::string::npos) << out;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CliQuoting,
    ::testing::Values(
        // Global options, checked before the bus.
        QuotingCase{
            "Delay", {"--delay", "{V}", "scan"}, 2, "--delay takes 0 to 65535 or auto, not '{S}'"},
        QuotingCase{
            "Speed", {"--speed", "{V}", "scan"}, 2, "--speed takes 100k or 400k, not '{S}'"},
        QuotingCase{"Port", {"--sim", "--port", "{V}", "scan"}, 2, "--port '{S}' is no port"},
        QuotingCase{"StretchTimeout",
                    {"--stretch-timeout", "{V}", "scan"},
                    2,
                    "--stretch-timeout takes 0 to 86400000 ms, not '{S}'"},
        QuotingCase{"Profile", {"--profile", "{V}", "scan"}, 2, "no profile named '{S}'"},
        QuotingCase{"IniFolder",
                    {"--ini", "{D}/dir{V}", "scan"},
                    2,
                    "Cannot read the settings file {D}/dir{S}: it is a folder"},
        QuotingCase{"MissingBenchFile",
                    {"--sim", "{D}/none{V}.ini", "scan"},
                    2,
                    "{D}/none{S}.ini: cannot read the bench file"},
        QuotingCase{"TraceInAMissingFolder",
                    {"--sim", "--trace", "{D}/none{V}/t.vcd", "scan"},
                    2,
                    "Cannot write the trace file {D}/none{S}/t.vcd"},
        QuotingCase{"BenchFileNamedWhenVerbose",
                    {"-v", "--sim", "{D}/b{V}.ini", "scan"},
                    0,
                    "chosen with --sim {D}/b{S}.ini"},
        // Words placed before the parse.
        QuotingCase{"UnknownSubcommand", {"{V}"}, 2, "unknown subcommand '{S}'"},
        QuotingCase{"UnknownOption", {"--{V}", "scan"}, 2, "--{S} is no option of kestrin-cli"},
        QuotingCase{"TakenAsBenchFile", {"--sim", "{V}"}, 2, "'{S}' was read as the bench file"},
        // The parser's own messages.
        QuotingCase{"UnexpectedArgument", {"scan", "{V}"}, 2, "not expected: {S}\n"},
        QuotingCase{"RefusedChoice", {"dump", "--type", "{V}"}, 2, "--type: {S}"},
        // Subcommand options: numbers, addresses, names.
        QuotingCase{"DumpSize", {"dump", "--size", "{V}"}, 2, "--size '{S}' is no number"},
        QuotingCase{
            "DumpAdr", {"dump", "--adr", "{V}"}, 2, "--adr '{S}' is no device write address"},
        QuotingCase{"ReadStart",
                    {"read", "--chip", "24C02", "--start", "{V}", "f.bin"},
                    2,
                    "--start '{S}' is no number"},
        QuotingCase{"ReadAdr",
                    {"read", "--chip", "24C02", "--adr", "{V}", "f.bin"},
                    2,
                    "--adr '{S}' is no device write address"},
        QuotingCase{"Chip", {"read", "--chip", "{V}", "f.bin"}, 2, "unknown chip '{S}'"},
        QuotingCase{"Format",
                    {"read", "--chip", "24C02", "--format", "{V}", "f.bin"},
                    2,
                    "unknown image format '{S}'"},
        QuotingCase{"EraseValue",
                    {"erase", "--chip", "24C02", "--value", "{V}"},
                    2,
                    "--value '{S}' is no hex byte"},
        QuotingCase{"I2cDevBus",
                    {"i2cdev", "--bus", "{V}", "--", "true"},
                    2,
                    "--bus takes 0 to 255, not '{S}'"},
        // i2c-tools style positionals.
        QuotingCase{"ChipAddress", {"get", "{V}"}, 2, "chip address '{S}' is not a number"},
        QuotingCase{"Register", {"get", "0x50", "{V}"}, 2, "register '{S}' is not a number"},
        QuotingCase{"TransferMessage", {"transfer", "{V}"}, 2, "'{S}': a message starts with r"},
        QuotingCase{"DetectLast", {"detect", "0x10", "{V}"}, 2, "LAST '{S}' is not a number"},
        // File names, in messages built where the file is read or written.
        QuotingCase{
            "MissingCommandFile", {"run", "{D}/none{V}"}, 2, "Cannot open file {D}/none{S}:"},
        QuotingCase{"CommandFileIsAFolder",
                    {"run", "{D}/dir{V}"},
                    2,
                    "Cannot read file {D}/dir{S}: it is a folder"},
        QuotingCase{
            "MissingLoadFile", {"load", "{D}/none{V}"}, 2, "Cannot open file \"{D}/none{S}\""},
        QuotingCase{"DumpIntoAMissingFolder",
                    {"dump", "{D}/none{V}/d.bin"},
                    2,
                    "Cannot create file \"{D}/none{S}/d.bin\""},
        QuotingCase{"ImageWithoutExtension",
                    {"read", "--chip", "24C02", "{D}/f{V}"},
                    2,
                    "cannot tell the format of \"{D}/f{S}\""},
        QuotingCase{"MissingImage",
                    {"write", "--chip", "24C02", "{D}/none{V}.bin"},
                    2,
                    "Cannot open file \"{D}/none{S}.bin\""},
        QuotingCase{"ImageReadInto",
                    {"read", "--chip", "24C02", "{D}/f{V}.bin"},
                    0,
                    "256 bytes read into {D}/f{S}.bin"},
        QuotingCase{"BridgedCommandMissing",
                    {"i2cdev", "--", "{D}/none{V}"},
                    127,
                    "cannot run '{D}/none{S}'"}),
    [](const auto& info) { return std::string(info.param.name); });

/// The profile list shows a name from the settings file escaped, as messages show values.
TEST(CliQuotingProfiles, ListsANameWithAControlByteEscaped) {
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QString ini = scratch.filePath("settings.ini");
    {
        QFile file(ini);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(("[Profiles]\nCount=1\nProfile0=A" + kValue + "\nActiveProfile=0\n").c_str());
    }
    QProcess cli;
    cli.start(KESTRIN_CLI_PATH, {"--ini", ini, "profiles"});
    ASSERT_TRUE(cli.waitForFinished(60000));
    EXPECT_EQ(cli.exitCode(), 0);
    EXPECT_EQ(cli.readAllStandardOutput().toStdString(), "* A" + kShown + "\n");
}

} // namespace
