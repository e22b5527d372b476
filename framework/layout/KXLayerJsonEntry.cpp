/*
 * Parses a layout file, picks the 1x or 2x reader by the shape of its root object, and initialises
 * it.
 */
#include "framework/layout/KXLayerJson.h"
#include "framework/layout/KXLayerJson1x.h"
#include "framework/layout/KXLayerJson2x.h"

#include "platform/base/Log.h"

KXLayerJson* KXLayerJson::create(const char* file) {
    JsonDocument root = readJsonFromFile(file);
    if (!root) {
        return nullptr;
    }
    if (!root->IsObject()) {
        pl::logPrint(pl::LOG_ERROR, "KXUtils", "layout %s: the root is not an object", file);
        return nullptr;
    }
    KXLayerJson* layout = nullptr;
    if (isJson1x(*root)) {
        layout = new KXLayerJson1x();
    } else {
        layout = new KXLayerJson2x();
    }
    // When the guard is not entered, initFromJson is skipped and finishCreate gets false.
    KXLayerJsonReadGuard guard(file);
    return finishCreate(layout, guard.entered() && layout->initFromJson(*root, file));
}
