#include "about/ProgramPicture.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace kestrin::about {

namespace {

// A clock train along the bottom edge: the bus the program drives bit by bit.
QPolygonF ClockWave(qreal left, qreal right, qreal high, qreal low, qreal period) {
    QPolygonF wave;
    bool up = true;
    for (qreal x = left; x < right; x += period / 2) {
        const qreal y = up ? high : low;
        wave << QPointF(x, y) << QPointF(std::min(x + period / 2, right), y);
        up = !up;
    }
    return wave;
}

} // namespace

QPixmap DrawProgramPicture() {
    QPixmap picture(kProgramPictureSize, kProgramPictureSize);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);

    QLinearGradient sky(0, 0, 0, kProgramPictureSize);
    sky.setColorAt(0, QColor(0x1D, 0x4E, 0x89));
    sky.setColorAt(1, QColor(0x0B, 0x2A, 0x4A));
    p.setPen(Qt::NoPen);
    p.setBrush(sky);
    p.drawRoundedRect(QRectF(1, 1, 62, 62), 10, 10);

    // The two bus lines, SDA above SCL, with the chip's legs reaching down to them.
    QPen sda(QColor(0xFF, 0xC8, 0x3C), 2.2);
    QPen scl(QColor(0x6F, 0xE3, 0xF0), 2.2);
    sda.setJoinStyle(Qt::MiterJoin);
    scl.setJoinStyle(Qt::MiterJoin);
    p.setPen(sda);
    p.drawLine(QPointF(6, 47), QPointF(58, 47));
    p.drawLine(QPointF(26, 38), QPointF(26, 47));
    p.setPen(scl);
    p.drawPolyline(ClockWave(6, 58, 52, 58, 8));
    p.drawLine(QPointF(38, 38), QPointF(38, 51));

    // The chip: a dark body with silver pins and the notch at its top.
    p.setPen(QPen(QColor(0xB8, 0xC2, 0xCC), 1));
    p.setBrush(QColor(0xC8, 0xD0, 0xD8));
    for (int i = 0; i < 4; ++i) {
        const qreal y = 11 + i * 7;
        p.drawRect(QRectF(13, y, 5, 3));
        p.drawRect(QRectF(46, y, 5, 3));
    }
    p.setPen(QPen(QColor(0x10, 0x10, 0x14), 1));
    p.setBrush(QColor(0x26, 0x28, 0x2E));
    p.drawRoundedRect(QRectF(18, 7, 28, 32), 3, 3);
    p.setBrush(QColor(0x44, 0x47, 0x50));
    p.drawEllipse(QPointF(32, 8), 3.5, 3.5);

    QFont font("DejaVu Sans");
    font.setPixelSize(10);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(18, 12, 28, 24), Qt::AlignCenter, QString::fromUtf8("I\u00B2C"));
    p.end();
    return picture;
}

} // namespace kestrin::about
