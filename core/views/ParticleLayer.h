#pragma once

#include "core/flow/GameNumber.h"
#include "framework/nodes/KXLayer.h"

#include <array>
#include <functional>

class KXLayerJson;
class KXSprite;

// A row of four icons over a scene's background, each switching one ambient particle effect
// of the layout "game/json/bg_particle.json" on and off: icon "particle_<i>" drives the particle
// systems under "particle_layer_<i>" (i from 1 to 4). It remembers which icons the child tried.
// The icons wait above the screen until `show` brings them down. Engine thread only.
class ParticleLayer : public KXLayer {
public:
    static constexpr const char* LAYOUT_FILE = "game/json/bg_particle.json";
    static constexpr int EFFECT_COUNT = 4;

    // Null when the layout cannot be read. The game number plays no part.
    static ParticleLayer* create(GameNumber gameNumber);
    using KXLayer::init;
    virtual bool init(GameNumber gameNumber);

    // Each icon comes down to its place after 0.5 s, turning back a full circle in 0.5 s.
    void show();
    // Spreads the icons with equal gaps over world x from `left` to `right` (their y kept); the
    // new places become their saved positions.
    void resetParticleButtonsPosition(float left, float right, bool animated);
    void setParticleButtonsVisible(bool visible);
    // How many of the icons were clicked at least once.
    int clickedCountOfDifferentParticles() const;
    // Restarts (on) or stops (off) effect `index`; on plays "Common:014" and shows its layer,
    // off hides the layer only with `hideWhenOff` (else its particles die out on screen).
    void setParticle(int index, bool on, bool hideWhenOff);
    void clickedIcon(pl::Node* icon, KXTouchEvent* event);

    // The same switch on any layout holding "particle_layer_<index>": the layer, or null
    // when the layout has none.
    static pl::Node* switchParticleLayer(KXLayerJson* layout, int index, bool on, bool hideWhenOff);

    KXLayerJson* getLayout() const { return layout; }
    KXSprite* getIcon(int index) const;

    // Called after every accepted icon click; the owner sets it.
    std::function<void()> clickCallback;

private:
    friend class pl::Creation;
    ParticleLayer() = default;

    // A child of this layer.
    KXLayerJson* layout = nullptr;
    // Entry i - 1 is set once icon i was clicked.
    std::array<bool, EFFECT_COUNT> tried{};
};
