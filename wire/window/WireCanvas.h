#pragma once
// The wire view's drawing: decoded events above the SDA and SCL traces, timing violations in
// red, a time axis; zoom with the wheel or keys, hover for the details.

#include "wire/WireViewModel.h"

#include <QWidget>

namespace kestrin::wire {

class WireCanvas final : public QWidget {
    Q_OBJECT

  public:
    explicit WireCanvas(QWidget* parent = nullptr);

    wire::WireViewModel& Model() { return model_; }
    const wire::WireViewModel& Model() const { return model_; }

    /// Takes a new recording and shows all of it.
    void SetRecording(wire::WireRecording recording);
    /// A run was given; before that the canvas says there is none yet. A run may hold no
    /// change at all (a line held low refuses the bus), and then its levels are drawn flat.
    bool HasRun() const { return hasRun_; }
    void ZoomIn();
    void ZoomOut();
    void ShowAll();
    /// Moves by a fraction of the width (positive: later).
    void ScrollByPage(double fraction);

    /// The width of the line names at the left, in pixels; the traces begin after it.
    int Gutter() const;
    /// What a hover at `pos` shows; empty where there is nothing to tell.
    QString TipAt(QPoint pos) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  signals:
    /// The shown range moved: zoom, scroll, a new recording or a new width.
    void rangeChanged();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;

  private:
    struct Rows {
        int eventsTop, eventsHeight;
        int violationsTop, violationsHeight;
        int sdaTop, sclTop, traceHeight;
        int axisTop;
    };
    Rows Layout() const;
    void UpdateWidth();
    void PaintEvents(QPainter& p, const Rows& rows) const;
    void PaintViolations(QPainter& p, const Rows& rows) const;
    void PaintTrace(QPainter& p, bool sda, int top, int height) const;
    void PaintAxis(QPainter& p, const Rows& rows) const;

    wire::WireViewModel model_;
    bool hasRun_ = false;
};

} // namespace kestrin::wire
