#pragma once

#include "platform/base/Color.h"
#include "platform/engine/Scene.h"

namespace pl {

class LayerColor;

// The change of scene through a colour: over the first half of the duration a colour layer
// covers the outgoing scene, over the second half it uncovers the incoming one; then the
// incoming scene runs in its place. Registered as the director's fade factory.
class TransitionFade : public TransitionScene {
public:
    static TransitionFade* create(float seconds, Scene* incoming,
                                  const Color3B& color = Color3B::BLACK);
    ~TransitionFade() override;

    bool initWithDuration(float seconds, Scene* incoming, const Color3B& color);
    void onEnter() override;
    void update(float dt) override;
    void visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t flags) override;

    // The cover's opacity now: 0 to 255 and back.
    std::uint8_t getCoverOpacity() const;

private:
    TransitionFade() = default;

    LayerColor* cover = nullptr;
    float elapsed = 0;
    bool finished = false;
};

} // namespace pl
