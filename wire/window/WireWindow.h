#pragma once
// The "Wire" window: the last line run or bus scan as SDA and SCL with the decoded events,
// its clock rate and timing, and the trace saved as a VCD file.

#include "wire/WireRecording.h"

#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;
class QScrollBar;

namespace kestrin::platform {
class MessageService;
}

namespace kestrin::wire {

class WireCanvas;

inline constexpr const char* kWireWindowTitle = "Wire";
inline constexpr const char* kTraceFileFilter = "VCD traces [*.vcd]|*.vcd|All files [*.*]|*.*";
inline constexpr const char* kTraceFileExtension = "vcd";

class WireWindow final : public QWidget {
    Q_OBJECT

  public:
    /// `messages` (file dialog, errors) must outlive the window.
    explicit WireWindow(platform::MessageService& messages, QWidget* parent = nullptr);
    ~WireWindow() override;

    /// The newest run. Drawn at once while the window is shown, else when it is shown next.
    void ShowRecording(wire::WireRecording recording);

    /// "Save trace ...": asks for a file and writes the shown run into it.
    void SaveTraceClick();

    WireCanvas* Canvas() const { return canvas_; }
    QLabel* Summary() const { return summary_; }
    QPushButton* SaveButton() const { return save_; }
    QScrollBar* ScrollBar() const { return scroll_; }

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void Apply(wire::WireRecording recording);
    void UpdateSummary();
    void UpdateScrollBar();
    void ScrollBarMoved(int value);

    platform::MessageService& messages_;
    WireCanvas* canvas_;
    QLabel* summary_;
    QScrollBar* scroll_;
    QPushButton* save_;
    std::optional<wire::WireRecording> pending_;
    bool updatingScroll_ = false;
};

} // namespace kestrin::wire
