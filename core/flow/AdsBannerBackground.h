#pragma once

#include "platform/base/Geometry.h"
#include "platform/base/RefPtr.h"
#include "platform/render/Layer.h"

class KXLayer;

// The grey strip behind the banner ad of a scene. It follows the Java side's banner: when the
// banner comes on screen the strip slides in at the banner's edge (top or bottom, wherever the
// banner was shown last) and the UI layer of that edge moves out of its way; when the banner
// goes both move back. It looks every 0.2 s. Engine thread only.
class AdsBannerBackground : public pl::LayerColor {
public:
    static constexpr float REFRESH_SECONDS = 0.2f;
    // Between the strip and the screen edge while it is away, and between the banner and a
    // moved UI layer.
    static constexpr float EDGE_GAP = 5;
    static constexpr float LAYER_GAP = 10;

    // Just above the screen, not shown, with its refresh loop running; `topLayer` and
    // `bottomLayer` are the scene's UI layers, their saved positions their homes.
    static AdsBannerBackground* create(KXLayer* topLayer, KXLayer* bottomLayer,
                                       const pl::Rect& visible);
    bool init(KXLayer* topLayer, KXLayer* bottomLayer, const pl::Rect& visible);

    // Follows the banner if it came or went since the last look, moving in `duration` seconds.
    void refreshAdBanner(float duration);
    bool isBannerShown() const { return bannerShown; }

protected:
    friend class pl::Creation;
    AdsBannerBackground() = default;

private:
    void moveTagged(pl::Node* node, const pl::Vec2& to, float duration);

    pl::RefPtr<KXLayer> topLayer;
    pl::RefPtr<KXLayer> bottomLayer;
    pl::Rect visible;
    bool bannerShown = false;
};
