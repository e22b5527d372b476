#pragma once

#include "framework/nodes/KXLayer.h"

#include <vector>

namespace pl {
class Sprite;
class Texture2D;
} // namespace pl
class KXButton;

// A full-screen preview of a screenshot: the picture in a frame ("snapshotBg.png"), a close
// button (tag 3104) in the frame's top corner and a row of action buttons under the picture,
// optionally introduced by a camera flash ("snapshotEffect.png"). Laid out for portrait or
// landscape windows; swallows every touch while shown. Every button click goes to one callback;
// the close button and the back key hide the layer, the back key reporting a close-button tap
// with a null record. Created hidden and disabled. Engine thread only.
class OVSnapshotLayer : public KXLayer {
public:
    using ClickCallback = KXBase::TouchCallback;

    // Null when the layer or its frame picture cannot be made.
    static OVSnapshotLayer* create(ClickCallback callback);

    using KXLayer::init;
    bool init(ClickCallback callback);

    // Tag 3104 makes the close button, any other an action button. (x, y) of (0, 0) leaves the
    // placing to `show`. Null when the picture does not load.
    KXButton* addButton(const char* file, int tag, float scale, float x, float y,
                        const char* separator, const char* suffix, int touchPriority);

    // Captures the node (its rectangle; the visible area when empty; frame-buffer pixels with
    // `frameSize`) and shows the picture.
    void snapShow(pl::Node* node, const pl::Rect& rect, bool flash, bool frameSize);
    void snapShow(pl::Node* node, bool flash, bool frameSize);
    void snapShow(const char* file, bool flash);
    // Shows the texture in the frame; a null or empty texture changes nothing.
    void show(pl::Texture2D* texture, bool flash);
    void hide(bool notify);
    void setControlVisibleEnabled(bool on);
    // The flash: controls hidden and disabled until it has faded (0.25 s) and 0.3 s more.
    void playCameraEffect();

    void setOnButtonClick(ClickCallback callback) { buttonClickCallback = std::move(callback); }
    // The frame's scales used by the next `show`.
    void setScaleToWidth(float scale) { scaleToWidth = scale; }
    void setScaleToHeight(float scale) { scaleToHeight = scale; }
    pl::Sprite* getSnapshotSprite() const { return snapshotSprite; }
    pl::Sprite* getFrameSprite() const { return frameSprite; }
    KXButton* getCloseButton() const { return closeButton; }

    void onEnter() override;

protected:
    OVSnapshotLayer() = default;

private:
    void onButtonClick(pl::Node* node, KXTouchEvent* record);
    // Places the frame for the picture's aspect; returns whether the window is portrait.
    bool placeFrame(const pl::Texture2D* texture);
    void placeCloseButton(bool portrait, const pl::Rect& frame);
    void placePicture(pl::Texture2D* texture, bool portrait, const pl::Rect& frame);
    void placeButtons(const pl::Rect& frame, const pl::Rect& picture);
    void fitToWindow(const pl::Rect& frame);

    float scaleToWidth = 1;
    float scaleToHeight = 1;
    bool firstEnter = true;
    pl::Sprite* snapshotSprite = nullptr;
    pl::Sprite* flashSprite = nullptr;
    pl::Sprite* frameSprite = nullptr;
    KXButton* closeButton = nullptr;
    std::vector<KXButton*> buttons;
    ClickCallback buttonClickCallback;
};
