#include "console/WindowPlacement.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

namespace kestrin::console {

namespace {

int Clamped(int value, int low, int high) {
    return std::max(low, std::min(value, high));
}

} // namespace

QPoint PlaceBeside(const QRect& main, const QSize& size, const QRect& available,
                   std::span<const QRect> keep) {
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
    // Lined up with an edge of the screen, of the main window or of a part to keep free: the
    // place that hides least of the main window and none of those parts.
    std::vector<int> xs{available.left(),
                        main.left(),
                        main.right() + 1 - size.width(),
                        main.right() + 1,
                        main.left() - size.width(),
                        available.right() + 1 - size.width()};
    std::vector<int> ys{available.top(), main.top(), main.top() - size.height(),
                        available.bottom() + 1 - size.height()};
    for (const QRect& part : keep) {
        ys.push_back(part.top() - size.height());
        ys.push_back(part.bottom() + 1);
    }
    for (std::size_t kept = keep.size(); kept > 0; --kept) {
        std::optional<QPoint> best;
        long long bestHidden = 0;
        for (const int x : xs) {
            for (const int y : ys) {
                const QPoint at = onScreen({x, y});
                const QRect placed(at, size);
                const bool touches =
                    std::any_of(keep.begin(), keep.begin() + kept, [&](const QRect& part) {
                        return !placed.intersected(part).isEmpty();
                    });
                if (touches) continue;
                const QRect hidden = placed.intersected(main);
                const long long area = static_cast<long long>(hidden.width()) * hidden.height();
                if (!best || area < bestHidden) {
                    best = at;
                    bestHidden = area;
                }
            }
        }
        if (best) return *best;
    }
    // Nowhere free: below, over the main window's lower part, so that its title bar, menu
    // and command lines stay in sight.
    return below;
}

} // namespace kestrin::console
