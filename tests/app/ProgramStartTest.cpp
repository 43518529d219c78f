// The windowed program as a user starts it: what it does before any window exists.
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace {

struct HelpCase {
    const char* name;
    QStringList arguments;
};

void PrintTo(const HelpCase& c, std::ostream* os) {
    *os << c.name << ": " << c.arguments.join(" ").toStdString();
}

class ProgramHelpTest : public ::testing::TestWithParam<HelpCase> {};

// Asking for the usage must work where no window can open, for example over a remote shell.
TEST_P(ProgramHelpTest, PrintsTheUsageWithoutADisplay) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("DISPLAY");
    environment.remove("WAYLAND_DISPLAY");
    environment.insert("QT_QPA_PLATFORM", "xcb");
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(KESTRIN_EXECUTABLE, GetParam().arguments);
    ASSERT_TRUE(program.waitForFinished(60000));
    const QString output = QString::fromLocal8Bit(program.readAllStandardOutput());
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    EXPECT_TRUE(output.startsWith("Usage: kestrin")) << output.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Arguments, ProgramHelpTest,
                         ::testing::Values(HelpCase{"Help", {"--help"}},
                                           HelpCase{"ShortAfterAFile", {"a.iic", "-h"}}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
