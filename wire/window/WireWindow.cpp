/*
 * Shows one recorded run as a canvas with a summary line, a scroll bar and zoom buttons, and saves
 * that run as a VCD file. A new recording goes to the canvas at once while the window is visible;
 * otherwise it waits in `pending_` until the next show event. The canvas's model holds the
 * recording and the shown range, and the summary, the scroll bar and saving all read from it.
 * Canvas and scroll bar drive each other: `rangeChanged` refreshes the bar, and a moved bar sets
 * the model's range, with `updatingScroll_` breaking the loop.
 */
#include "wire/window/WireWindow.h"

#include "desktop/CloseKeys.h"
#include "platform/MessageService.h"
#include "wire/WireVcd.h"
#include "wire/window/WireCanvas.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <string>

namespace kestrin::wire {

namespace {

/// Scroll bar units: the recording's time in steps fine enough for any zoom, made coarser
/// where a run is so long (a clock held for seconds) that its steps would not fit an int.
std::int64_t ScrollUnitNs(const wire::WireViewModel& model) {
    const std::int64_t full = model.FullEndNs() - model.FullBeginNs();
    // Keeps the step count below 1'000'000'000. Up to 10 s the unit is 10 ns; a run of 60 s gives
    // 60 + 1 = 61 ns, so about 984 million steps.
    return std::max<std::int64_t>(10, full / 1'000'000'000 + 1);
}

} // namespace

WireWindow::WireWindow(platform::MessageService& messages, QWidget* parent)
    : QWidget(parent, Qt::Window), messages_(messages) {
    setWindowTitle(QString::fromLatin1(kWireWindowTitle));

    summary_ = new QLabel(this);
    // The summary contains the recording's title, which must not be interpreted as markup.
    summary_->setTextFormat(Qt::PlainText);
    summary_->setWordWrap(true);
    canvas_ = new WireCanvas(this);
    scroll_ = new QScrollBar(Qt::Horizontal, this);

    auto* zoomIn = new QPushButton(tr("Zoom &in"), this);
    auto* zoomOut = new QPushButton(tr("Zoom &out"), this);
    auto* all = new QPushButton(tr("&All"), this);
    save_ = new QPushButton(tr("&Save trace ..."), this);
    auto* close = new QPushButton(tr("&Close"), this);
    for (QPushButton* b : {zoomIn, zoomOut, all, save_, close})
        b->setAutoDefault(false);
    zoomIn->setToolTip(tr("Zoom in (+, or the mouse wheel)"));
    zoomOut->setToolTip(tr("Zoom out (-, or the mouse wheel)"));
    all->setToolTip(tr("Show the whole run (Home)"));
    save_->setToolTip(tr("Save the shown run as a VCD trace"));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(zoomIn);
    buttons->addWidget(zoomOut);
    buttons->addWidget(all);
    buttons->addStretch(1);
    buttons->addWidget(save_);
    buttons->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(summary_);
    layout->addWidget(canvas_, 1);
    layout->addWidget(scroll_);
    layout->addLayout(buttons);

    connect(zoomIn, &QPushButton::clicked, canvas_, &WireCanvas::ZoomIn);
    connect(zoomOut, &QPushButton::clicked, canvas_, &WireCanvas::ZoomOut);
    connect(all, &QPushButton::clicked, canvas_, &WireCanvas::ShowAll);
    connect(save_, &QPushButton::clicked, this, &WireWindow::SaveTraceClick);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    connect(canvas_, &WireCanvas::rangeChanged, this, &WireWindow::UpdateScrollBar);
    connect(scroll_, &QScrollBar::valueChanged, this, &WireWindow::ScrollBarMoved);

    platform::CloseWithEscAndCtrlW(*this);
    // Nothing can be saved until `Apply` has handed over a first recording.
    save_->setEnabled(false);
    // Reads `canvas_` and writes `summary_`, so both must exist by now.
    UpdateSummary();
    resize(960, sizeHint().height());
    // The zoom and scroll keys are handled by the canvas, so it starts with the focus.
    canvas_->setFocus();
}

WireWindow::~WireWindow() = default;

void WireWindow::ShowRecording(wire::WireRecording recording) {
    if (isVisible()) {
        // A recording still waiting here is older than this one and would replace it at the next
        // show.
        pending_.reset();
        Apply(std::move(recording));
    } else {
        // Decoded only when someone looks: a Repeat run would otherwise decode every pass.
        pending_ = std::move(recording);
    }
}

void WireWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The recording is moved out and the optional cleared first, so showing the window again does
    // not apply the same run twice.
    if (pending_) {
        wire::WireRecording recording = std::move(*pending_);
        pending_.reset();
        Apply(std::move(recording));
    }
}

void WireWindow::Apply(wire::WireRecording recording) {
    // Must come before the summary, which is built from what the canvas's model then holds.
    canvas_->SetRecording(std::move(recording));
    save_->setEnabled(true);
    UpdateSummary();
}

void WireWindow::UpdateSummary() {
    const wire::WireViewModel& model = canvas_->Model();
    const wire::WireRecording& r = model.Recording();
    if (!canvas_->HasRun()) {
        summary_->setText(tr("No run yet."));
        // Each path sets the style, else the red of an earlier run with violations would stay.
        summary_->setStyleSheet({});
        return;
    }
    const wire::WireDecoding& d = model.Decoding();
    // An untitled bench run without changes and with both lines high reads: Last run on the
    // bench's bus: no line moved, SDA high and SCL high throughout.
    std::string text = r.title.empty() ? std::string("Last run") : "\"" + r.title + "\"";
    text += r.origin == wire::WireOrigin::Bench ? " on the bench's bus"
                                                : " as the driver drove and read the port";
    if (r.Empty()) {
        // Most often a line held low: the bus check refused the run before anything moved.
        text += std::string(": no line moved, SDA ") + (r.sda ? "high" : "low") + " and SCL " +
                (r.scl ? "high" : "low") + " throughout";
        summary_->setText(QString::fromStdString(text));
        summary_->setStyleSheet({});
        return;
    }
    text += ": " + wire::FormatDuration(r.LastNs() - r.FirstNs());
    // The rate is left out when the decoding has none.
    if (d.sclHz) text += ", SCL " + wire::FormatRate(*d.sclHz);
    const auto violations = d.Violations();
    if (violations.empty()) {
        text += ", " + std::string(platform::ModeName(r.mode)) + " timing met";
    } else {
        text += ", " + std::to_string(violations.size()) + " timing violation" +
                (violations.size() == 1 ? "" : "s") + " (red; hover for the values)";
    }
    if (r.dropped > 0) text += "; the first " + std::to_string(r.dropped) + " changes are not kept";
    summary_->setText(QString::fromStdString(text));
    summary_->setStyleSheet(violations.empty() ? QString() : QStringLiteral("color: #b01010;"));
}

void WireWindow::UpdateScrollBar() {
    const wire::WireViewModel& model = canvas_->Model();
    const std::int64_t full = model.FullEndNs() - model.FullBeginNs();
    const std::int64_t shown = model.EndNs() - model.BeginNs();
    const std::int64_t unit = ScrollUnitNs(model);
    // Setting the range or value can emit `valueChanged` synchronously. Without the flag,
    // `ScrollBarMoved` would write the rounded position back to the model and shift the view.
    updatingScroll_ = true;
    // The maximum is the last start that still fills the view. With 1'000'000 ns in full, 200'000
    // shown and a unit of 10, the range is 0 to 80'000, the page 20'000 and the single step 2'500.
    scroll_->setRange(0, static_cast<int>(std::max<std::int64_t>(0, (full - shown) / unit)));
    scroll_->setPageStep(static_cast<int>(std::max<std::int64_t>(1, shown / unit)));
    scroll_->setSingleStep(std::max(1, scroll_->pageStep() / 8));
    scroll_->setValue(static_cast<int>((model.BeginNs() - model.FullBeginNs()) / unit));
    scroll_->setEnabled(full > shown);
    updatingScroll_ = false;
}

// Keeps the span and moves only its start, so scrolling never changes the zoom. With a unit of 10,
// a run of 1'000'005 ns and 200'000 shown, the maximum is 80'000; multiplying back would start at
// 800'000 and miss the last 5 ns, so the maximum is mapped to 800'005 instead.
void WireWindow::ScrollBarMoved(int value) {
    if (updatingScroll_) return;
    wire::WireViewModel& model = canvas_->Model();
    const std::int64_t span = model.EndNs() - model.BeginNs();
    // The bar's end is the run's end, whatever the rounding to its units.
    const std::int64_t begin =
        value >= scroll_->maximum()
            ? model.FullEndNs() - span
            : model.FullBeginNs() + static_cast<std::int64_t>(value) * ScrollUnitNs(model);
    model.SetRange(begin, begin + span);
    canvas_->update();
}

void WireWindow::SaveTraceClick() {
    const wire::WireRecording& recording = canvas_->Model().Recording();
    if (!canvas_->HasRun()) return;
    platform::FileDialogOptions options{kTraceFileFilter, kTraceFileExtension, ""};
    options.title = "Save trace";
    const auto chosen = messages_.GetSaveFileName(options);
    // The dialog belongs to the main window, which its end brings up: this window comes back
    // on top, where the user was.
    raise();
    activateWindow();
    // Checked only after raising, so the window also comes back when the dialog is cancelled.
    if (!chosen) return;
    // A returned value is the error text to show; success stays silent.
    if (const auto failure = wire::SaveVcd(*chosen, recording))
        messages_.ShowMessage(*failure, "Error");
}

} // namespace kestrin::wire
