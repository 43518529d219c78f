#pragma once
// Where a second window first goes: beside the main window, not over it where the screen
// has room, and never over the part of it that shows what happened (the receive memo and the
// status bar) where any place on the screen keeps that free.

#include <QPoint>
#include <QRect>
#include <QSize>

#include <span>

namespace kestrin::console {

/// The top-left corner for a window of `size` (with its frame) next to `main` (the main
/// window's frame), inside `available`: below it, above it, to its right or to its left, the
/// first that hides none of it, each lined up with the main window's left or top edge and
/// moved into the screen. Where none is free, the place on the screen that hides least of the
/// main window and none of the parts in `keep` (in the same coordinates, the most wanted
/// first: the receive memo with the status bar, then the title bar with the menu); where no
/// place keeps them all free, the last ones are given up one by one. Where even the first
/// cannot be kept free, or `keep` is empty: below, moved up into the screen over the main
/// window's lower part.
QPoint PlaceBeside(const QRect& main, const QSize& size, const QRect& available,
                   std::span<const QRect> keep = {});

} // namespace kestrin::console
