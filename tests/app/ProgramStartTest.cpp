// The windowed program as a user starts it: what it does before any window exists.
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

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

// Started from a shell that has no display (an empty environment), the program says so and
// what works instead, rather than aborting inside Qt.
TEST(ProgramStartTest, WithoutADisplaySaysSoAndExitsWithOne) {
    QProcess program;
    program.setProcessEnvironment(QProcessEnvironment());
    program.start(KESTRIN_EXECUTABLE, {});
    ASSERT_TRUE(program.waitForFinished(60000));
    const QString errors = QString::fromLocal8Bit(program.readAllStandardError());
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 1);
    EXPECT_EQ(errors.toStdString(), "kestrin: no display (DISPLAY and WAYLAND_DISPLAY are unset); "
                                    "kestrin-cli works without one\n");
}

// The check must not stop a run that needs no display server: offscreen, the program gets
// as far as its backend line, which it prints once the application exists.
TEST(ProgramStartTest, OffscreenStillStarts) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QProcessEnvironment environment;
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("HOME", folder.path());
    environment.insert("XDG_STATE_HOME", folder.filePath("state"));
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(KESTRIN_EXECUTABLE, {"--sim", "--ini", folder.filePath("kestrin.ini")});
    ASSERT_TRUE(program.waitForStarted(60000));
    QByteArray errors;
    // Qt may warn first (about the runtime folder, say); the program's own line starts
    // "kestrin: " on a line of its own.
    const auto ownLine = [&errors] {
        const qsizetype at = errors.indexOf("kestrin: ");
        return at >= 0 && (at == 0 || errors[at - 1] == '\n') && errors.indexOf('\n', at) > at;
    };
    while (!ownLine() && program.state() == QProcess::Running) {
        program.waitForReadyRead(1000);
        errors += program.readAllStandardError();
    }
    EXPECT_EQ(program.state(), QProcess::Running) << errors.toStdString();
    EXPECT_TRUE(ownLine()) << errors.toStdString();
    EXPECT_FALSE(errors.contains("no display")) << errors.toStdString();
    program.terminate();
    program.waitForFinished(60000);
}

} // namespace
