#pragma once
// The keys that close a second window on a desktop: Esc and Ctrl+W (the platform's Close keys).

class QWidget;

namespace kestrin::platform {

/// Lets Esc, Ctrl+W and the platform's Close keys (Ctrl+F4 on some) close `window`. Esc closes only
/// when no control in the window took it first, so that Esc still ends a grid cell's editor
/// or a combo box's list.
void CloseWithEscAndCtrlW(QWidget& window);

} // namespace kestrin::platform
