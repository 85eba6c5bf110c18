#pragma once

#include <QRect>

// Places and sizes of the windows are designed in twips: 15 to a logical pixel.
constexpr int tw(int twips)
{
    return (twips + 7) / 15;
}

constexpr QRect twRect(int x, int y, int width, int height)
{
    return QRect(tw(x), tw(y), tw(width), tw(height));
}
