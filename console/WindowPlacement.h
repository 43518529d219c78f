#pragma once
// Where a second window first goes: beside the main window, not over it where the screen
// has room.

#include <QPoint>
#include <QRect>
#include <QSize>

namespace kestrin::console {

/// The top-left corner for a window of `size` (with its frame) next to `main` (the main
/// window's frame), inside `available`: below it, above it, to its right or to its left, the
/// first that hides none of it, each lined up with the main window's left or top edge and
/// moved into the screen. Where none is free, below, moved up into the screen over the main
/// window's lower part.
QPoint PlaceBeside(const QRect& main, const QSize& size, const QRect& available);

} // namespace kestrin::console
