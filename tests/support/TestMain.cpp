// Test entry point: a Qt application object exists for every test (timers, widgets), on the
// offscreen platform unless one was chosen. Every test gets a state folder of its own, so the
// default bench starts erased in each and no test touches the user's real one. Temporary
// files go to a RAM file system where the machine has one.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <unistd.h>

#include <memory>

// Qt defines QT_WIDGETS_LIB for whatever links Qt Widgets; no define of our own, so the window
// tests' precompiled header, made in this file's target, suits every window test.
#ifdef QT_WIDGETS_LIB
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

namespace {

class FreshStateFolder final : public ::testing::EmptyTestEventListener {
  public:
    void OnTestStart(const ::testing::TestInfo&) override {
        folder_ = std::make_unique<QTemporaryDir>();
        // Programs the test starts inherit it too.
        qputenv("XDG_STATE_HOME", folder_->path().toLocal8Bit());
    }
    void OnTestEnd(const ::testing::TestInfo&) override { folder_.reset(); }

  private:
    std::unique_ptr<QTemporaryDir> folder_;
};

/// Every settings, image and trace write ends with an fsync, and the window tests make
/// hundreds of them: on a disk the suite spent more time waiting for it than running. On
/// /dev/shm the same calls are made and cost nothing. A TMPDIR the caller set stands.
void PreferRamForTemporaryFiles() {
    if (!qEnvironmentVariableIsEmpty("TMPDIR")) return;
    if (::access("/dev/shm", W_OK | X_OK) == 0) qputenv("TMPDIR", "/dev/shm");
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    PreferRamForTemporaryFiles();
    ::testing::InitGoogleTest(&argc, argv);
    // Before any test: a bench built outside a test must not reach the real folder either.
    QTemporaryDir outsideTests;
    qputenv("XDG_STATE_HOME", outsideTests.path().toLocal8Bit());
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshStateFolder);
    TestApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
