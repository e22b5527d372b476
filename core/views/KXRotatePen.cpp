/*
 * Builds an autoreleased pen from a stamp picture, deleting it if `init` fails.
 */
#include "core/views/KXRotatePen.h"

KXRotatePen* KXRotatePen::create(const char* file) {
    auto* pen = new KXRotatePen();
    if (!pen->init(file)) {
        delete pen;
        return nullptr;
    }
    pen->autorelease();
    return pen;
}
