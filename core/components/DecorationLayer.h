#pragma once

#include "framework/nodes/KXLayer.h"
#include "framework/nodes/KXRefList.h"
#include "platform/base/RefPtr.h"

#include <functional>
#include <map>
#include <string>

namespace pl {
class Image;
class Node;
} // namespace pl

// The sticker layer of the decorating activities. It lies exactly over a base node (a face, a
// cookie, a cup) or is a plain rectangle, and holds the stickers the child drops on it in named
// categories, each with its own limit ("common_category" holds 200; a category never given a
// limit holds none). The child drags, turns and zooms the stickers; one dropped off the base,
// or deleted, is thrown away on a parabola. Over a base, a sticker counts as on the base when it
// lies on (or within the hit radius of) an opaque pixel of a picture of the base taken once.
//
// A null category means "common_category", except in `getDecorationsCount`. Engine thread only.
class DecorationLayer : public KXLayer {
public:
    static constexpr const char* COMMON_CATEGORY = "common_category";
    // Draws of a random spot on the base before a sticker goes to the middle instead.
    static const int SPOT_DRAWS = 200;

    // Over `base`, added to its parent one z-order above it; null without a parent or picture.
    static DecorationLayer* create(pl::Node* base, bool turnable, bool zoomable);
    // A rectangle of `size` (anchor in the middle), added nowhere.
    static DecorationLayer* create(const pl::Size& size, bool turnable, bool zoomable);
    bool init(pl::Node* base, bool turnable, bool zoomable);
    bool init(const pl::Size& size, bool turnable, bool zoomable);

    // A sprite sticker for a ".png" file, else a skeleton one, at the world position (anywhere
    // on the base when both coordinates are below -999); null when the category is full or the
    // file cannot be loaded.
    pl::Node* addDecoration(const char* file, const pl::Vec2& worldPosition, bool enabled,
                            const char* category);
    // Whether a sticker may stay at the world point.
    bool isAddDecorationEnable(const pl::Vec2& worldPosition) const;
    // With a null category, every child of the container, stickers flying away included.
    int getDecorationsCount(const char* category) const;
    void setMaxDecorations(int limit, const char* category);
    int getMaxDecosCount(const char* category);
    // Nothing happens for an index outside the category.
    void deleteDecoration(const char* category, int index, bool throwAway);
    // The newest, thrown away.
    void deleteLatestDecoration(const char* category);
    void delteFirstDecoration(const char* category, bool throwAway);
    // The limits stay.
    void deleteAllDecorations();
    // Shows or hides the stickers still flying away.
    void setDecorationsDeletingIsVisible(bool visible);
    // This layer's stickers become copies of the other's (those not flying away), without drag
    // handling.
    void addDecorationsFromAnother(DecorationLayer* other);

    bool decoTouchBegan(pl::Node* sticker, KXTouchEvent* event);
    void decoTouchEnded(pl::Node* sticker, KXTouchEvent* event);
    void addDecoEvent(pl::Node* sticker);

    // The category's stickers, oldest first.
    const KXRefList<pl::Node>& getDecorations(const char* category) const;
    pl::Node* getDraggedDecoration() const { return draggedSticker; }
    KXLayer* getContainer() const { return container; }
    const pl::Image* getBasePicture() const { return basePicture; }

    void onExit() override;

    // Replaces the base test when a sticker is dropped (the face-paint scene sets it).
    std::function<bool(pl::Node* sticker, KXTouchEvent* event)> dropTest;
    // Seconds of the swing a sticker makes when placed or dropped.
    float swingPeriod = 0.8f;
    // How far the base test looks around a transparent point, in pixels.
    int hitRadius = 20;

private:
    friend class pl::Creation;
    DecorationLayer() = default;

    static std::string categoryOf(const char* category);
    void addContainer();
    bool takeBasePicture(pl::Node* base);
    bool isOnBase(const pl::Vec2& local) const;
    pl::Vec2 randomSpot() const;
    void forgetDragged(pl::Node* sticker);

    KXLayer* container = nullptr;
    pl::RefPtr<pl::Image> basePicture;
    std::map<std::string, KXRefList<pl::Node>> stickersByCategory;
    std::map<std::string, int> limitsByCategory{{COMMON_CATEGORY, 200}};
    pl::Node* draggedSticker = nullptr;
    bool turnable = false;
    bool zoomable = false;
    int dragZ = 1000;
    bool rectangleMode = false;
};
