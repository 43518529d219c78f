// The main window's side of the Wire window: it records each line run and bus scan and hands
// the newest one over; Extra/Wire shows the window.
#include "console/MainWindow.h"
#include "console/WireWindow.h"
#include "wire/DriverWireSource.h"

namespace kestrin::console {

void TForm1::CreateWireWindow() {
    wireWindow_ = new WireWindow(*messages_, this);
    wireWindow_->setObjectName("WireWindow");
}

void TForm1::Wire1Click() {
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
