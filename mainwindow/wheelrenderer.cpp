#include "mainwindow/wheelrenderer.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QTextOption>

#include <cmath>

void WheelRenderer::paint(QPainter &painter, QSize size, const Counters &c, const PrizeTable &table,
                          QFont &labelFont)
{
    const int w = size.width();
    const int h = size.height();
    const double s = std::min(w, h);
    const int cx = w / 2;
    const int cy = h / 2;
    const int ring = int(s * 0.9555555555555556);
    const int disc = int(s * 0.8666666666666667);
    const int badge = int(s * 0.24444444444444444);
    const double p = s * 0.044444444444444446;
    const int icon = int(s * 0.12984444444444446);

    auto scaled = [](const QString &path, int sw, int sh) {
        return QImage(path).scaled(sw, sh, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    };
    painter.translate(cx, cy);
    painter.drawImage(-cx, -cy, scaled(QStringLiteral("://9.png"), w, h));
    painter.rotate(c.ringStep * c.ringDegreesPerStep);
    const int rq = int(-(s * 0.9555555555555556 * 0.5));
    painter.drawImage(rq, rq, scaled(QStringLiteral("://1.png"), ring, ring));
    painter.resetTransform();
    painter.translate(cx, cy);
    painter.rotate(c.wheelStep * c.wheelDegreesPerStep);
    const int dq = int(-(s * 0.8666666666666667 * 0.5));
    painter.drawImage(dq, dq, scaled(QStringLiteral("://6.png"), disc, disc));
    painter.resetTransform();
    painter.translate(cx, cy);
    const int bq = int(-(s * 0.24444444444444444 * 0.5));
    painter.drawImage(bq, bq, scaled(QStringLiteral("://5.png"), badge, badge));
    painter.drawImage(int(-(p * 0.5)), int(-(p * 3.8)), scaled(QStringLiteral("://8.png"), int(p), int(p + p)));
    painter.resetTransform();
    painter.translate(cx, cy);
    painter.rotate((c.wheelStep * c.wheelDegreesPerStep) % 360);
    if (table.fontSize > 0)
        labelFont.setPointSize(table.fontSize);
    painter.setFont(labelFont);
    painter.setPen(QColor(0, 160, 230));
    for (int k = 0; k < PrizeTable::prizeCount; ++k) {
        const QImage picture = scaled(table.prizes[k].picture, icon, icon);
        if (k != 0)
            painter.rotate(45);
        painter.drawText(QRect(int(s * -0.13333333333333333), int(s * -0.38964444444444446),
                               int(s * 0.26666666666666666), 2 * table.fontSize),
                         table.prizes[k].name, QTextOption(Qt::AlignCenter));
        painter.drawImage(int(s * -0.06491111111111111), int(s * -0.3074222222222222), picture);
    }
}
