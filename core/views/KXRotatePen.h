#pragma once

#include "framework/paint/KXPen.h"

// The eraser layer's brush: a plain framework pen whose stamp the owner turns.
class KXRotatePen : public KXPen {
public:
    // Null when the stamp picture does not load.
    static KXRotatePen* create(const char* file);

protected:
    KXRotatePen() = default;
};
