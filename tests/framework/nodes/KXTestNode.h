#pragma once

#include "framework/nodes/KXBase.h"

#include "platform/engine/Node.h"

#include <string>
#include <vector>

// A plain engine node with the touch mixin, standing in for the framework's node classes: its
// hit area is its content rectangle, and its hooks and texture swaps are written to `hooks`.
class KXTestNode : public pl::Node, public KXBase {
public:
    static KXTestNode* create(const pl::Size& size = pl::Size(200, 200));

    int getKXInstanceType() const override { return kind; }
    void onEnter() override;
    void onExit() override;

    void loadSpriteTexture(bool async) override;
    void unloadSpriteTexture() override;
    pl::Size getContentScaleSize() override;
    pl::Rect getContentRectInWorld() override;
    pl::Rect getContentRectInNode() override;
    KXBase* clone(bool withTouch, bool cloneOthers) override;
    void loadSpriteTextureAddSuffix(const char* separator, const char* suffix, bool async) override;
    void loadSpriteTextureRemoveSuffix(const char* separator, bool async) override;

    bool doEventTouchAble(KXTouchEvent* event) override;
    void doEventClick(KXTouchEvent* event) override;
    void doEventDblClick(KXTouchEvent* event) override;
    bool doEventWillMoveTo(KXTouchEvent* event) override;
    void doEventMoving(KXTouchEvent* event) override;
    void doEventMoveEnded(KXTouchEvent* event) override;
    void doEventSelected(bool on) override;
    void doEventTouchEnded(KXTouchEvent* event) override;
    void doEventTouchCancelled(KXTouchEvent* event) override;

    // What the node answers as its framework kind (a layer, a sprite...).
    int kind = KXNone;
    std::vector<std::string> hooks;
    // The point of the last record each hook saw.
    pl::Vec2 lastRecordPoint;
};
