#pragma once

#include "prizes/prizetable.h"

#include <QSize>

class QFont;
class QPainter;

// Draws the wheel scene from the animation counters and the prize table.
class WheelRenderer
{
public:
    struct Counters
    {
        int ringStep = 0;
        int wheelStep = 0; // goes negative while spinning
        int ringDegreesPerStep = 10;
        int wheelDegreesPerStep = 45;
    };

    void paint(QPainter &painter, QSize size, const Counters &counters, const PrizeTable &table,
               QFont &labelFont);
};
