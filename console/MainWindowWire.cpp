// The main window's side of the Wire window: it records each line run and bus scan and hands
// the newest one over; Extra/Wire shows the window.
#include "console/MainWindow.h"
#include "console/WindowPlacement.h"
#include "wire/DriverWireSource.h"
#include "wire/window/WireWindow.h"

#include <QScreen>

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
    wireWindow_->move(
        PlaceBeside(frameGeometry(), wireWindow_->size() + frame, screen->availableGeometry()));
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
}

void TForm1::EndWireRun(const std::string& title, bool keep) {
    if (!wireRunning_) return;
    wireRunning_ = false;
    wire::WireRecording recording = wireSource_->EndRun();
    if (!keep) return;
    recording.title = title;
    wireWindow_->ShowRecording(std::move(recording));
}

} // namespace kestrin::console
