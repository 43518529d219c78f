// The main window's side of the Wire window: it records each line run and bus scan and hands
// the newest one over; Extra/Wire shows the window.
#include "console/MainWindow.h"
#include "console/WindowPlacement.h"
#include "wire/DriverWireSource.h"
#include "wire/window/WireWindow.h"

#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStatusBar>

namespace kestrin::console {

void TForm1::CreateWireWindow() {
    wireWindow_ = new wire::WireWindow(*messages_, this);
    wireWindow_->setObjectName("WireWindow");
}

void TForm1::PlaceWireWindow() {
    const QScreen* screen = this->screen();
    if (screen == nullptr) return;
    // Before it is first shown the Wire window has no frame yet: it will get one like ours.
    const QSize frame = frameGeometry().size() - geometry().size();
    // What the user reads after a run, the receive memo and the status bar below it; then
    // the title bar and the menu.
    const auto global = [](const QWidget* w) {
        return QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
    };
    QRect results = global(ReceiveMemo);
    if (statusBar()->isVisible()) results = results.united(global(statusBar()));
    const QRect menu = global(menuBar());
    const QRect top(frameGeometry().topLeft(), QPoint(frameGeometry().right(), menu.bottom()));
    const QRect keep[] = {results, top};
    wireWindow_->move(PlaceBeside(frameGeometry(), wireWindow_->size() + frame,
                                  screen->availableGeometry(), keep));
}

void TForm1::Wire1Click() {
    // Where it is moved to later, it stays while hidden and comes back there.
    if (!wireWindowPlaced_) PlaceWireWindow();
    wireWindowPlaced_ = true;
    wireWindow_->show();
    wireWindow_->raise();
    wireWindow_->activateWindow();
}

void TForm1::BeginWireRun() {
    if (!wireSource_) {
        bus::TPI2C& driver = Driver();
        wireSource_ = makeWireSource_ ? makeWireSource_(driver)
                                      : std::make_unique<wire::DriverWireSource>(driver.Log());
    }
    wireSource_->BeginRun();
    wireRunning_ = true;
    // The run is judged by the timing it starts in, even if the brake box changes meanwhile.
    wireMode_ = bus::ModeOf(Driver().Speed());
}

void TForm1::EndWireRun(const std::string& title, bool keep) {
    if (!wireRunning_) return;
    wireRunning_ = false;
    wire::WireRecording recording = wireSource_->EndRun();
    if (!keep) return;
    recording.title = title;
    recording.mode = wireMode_;
    wireWindow_->ShowRecording(std::move(recording));
}

} // namespace kestrin::console
