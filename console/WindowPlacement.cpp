#include "console/WindowPlacement.h"

#include <algorithm>
#include <array>

namespace kestrin::console {

namespace {

int Clamped(int value, int low, int high) {
    return std::max(low, std::min(value, high));
}

} // namespace

QPoint PlaceBeside(const QRect& main, const QSize& size, const QRect& available) {
    const auto onScreen = [&](QPoint w) {
        // Inside the screen, the top-left corner first where the window is larger than it.
        return QPoint(Clamped(w.x(), available.left(),
                              std::max(available.left(), available.right() + 1 - size.width())),
                      Clamped(w.y(), available.top(),
                              std::max(available.top(), available.bottom() + 1 - size.height())));
    };
    const QPoint below = onScreen({main.left(), main.bottom() + 1});
    const std::array<QPoint, 4> wanted{{
        below,
        onScreen({main.left(), main.top() - size.height()}),
        onScreen({main.right() + 1, main.top()}),
        onScreen({main.left() - size.width(), main.top()}),
    }};
    for (const QPoint& at : wanted)
        if (QRect(at, size).intersected(main).isEmpty()) return at;
    // Nowhere free: below, over the main window's lower part, so that its title bar, menu
    // and command lines stay in sight.
    return below;
}

} // namespace kestrin::console
