#pragma once
// The program's 64 x 64 picture: a chip on a two-wire bus, drawn rather than shipped.

#include <QPixmap>

namespace kestrin::about {

inline constexpr int kProgramPictureSize = 64;

QPixmap DrawProgramPicture();

} // namespace kestrin::about
