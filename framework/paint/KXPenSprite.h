#pragma once

#include "platform/render/Sprite.h"

#include <string>

// A brush's stamp. While the painting canvas queues its drawing it draws as any sprite; with
// the queue off it draws its quad at once, as a 4-vertex triangle strip with the full
// model-view-projection program, into whatever target is bound. Engine (GL) thread only.
class KXPenSprite : public pl::Sprite {
public:
    // Null when the picture does not load. Made while the queue is off, the stamp carries the
    // position-texture-colour program its direct drawing needs.
    static KXPenSprite* create(const std::string& file);
    static KXPenSprite* createWithTexture(pl::Texture2D* texture);

    void draw(pl::Renderer* renderer, const pl::Mat4& transform, std::uint32_t flags) override;

private:
    KXPenSprite() = default;
    static KXPenSprite* finish(KXPenSprite* sprite, bool initialised);
    void drawNow(pl::Renderer* renderer, const pl::Mat4& transform);
};
