/*
 * Converts between design units and runtime pixels with the director's scale for each axis.
 * Positions also take the viewport's origin into account through aligned; widths and heights are
 * only scaled. Conversions to pixels cut off the fraction.
 */
#include "framework/utils/KXUtils.h"

#include "platform/engine/Director.h"

namespace {

// Alignment 1 keeps a distance from the left or bottom edge, 2 from the right or top edge.
int aligned(float origin, float scale, int value, KXAlignment alignment) {
    // With origin 20, scale 1.5 and value 100, alignment 1 gives 150, alignment 2 gives 190 and
    // other values give 170. The shift is applied before the fraction is cut off.
    float pixels = origin + scale * float(value);
    if (alignment == 2) {
        pixels += origin;
    } else if (alignment == 1) {
        pixels -= origin;
    }
    return int(pixels);
}

} // namespace

int KXUtils::design2RuntimeX(int value, KXAlignment alignment) {
    const auto& director = pl::Director::getInstance();
    return aligned(director.getViewportRect().origin.x, director.getScaleX(), value, alignment);
}

int KXUtils::design2RuntimeY(int value, KXAlignment alignment) {
    const auto& director = pl::Director::getInstance();
    return aligned(director.getViewportRect().origin.y, director.getScaleY(), value, alignment);
}

int KXUtils::design2RuntimeW(int value) {
    return int(float(value) * pl::Director::getInstance().getScaleX());
}

int KXUtils::design2RuntimeH(int value) {
    return int(float(value) * pl::Director::getInstance().getScaleY());
}

float KXUtils::runtime2DesignW(int value) {
    return float(value) / pl::Director::getInstance().getScaleX();
}

float KXUtils::runtime2DesignH(int value) {
    return float(value) / pl::Director::getInstance().getScaleY();
}
