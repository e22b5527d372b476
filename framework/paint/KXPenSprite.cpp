/*
 * Draws a stamp through the sprite queue or directly, asking for the canvas's mode anew on each
 * draw. Both factories end in finish, which autoreleases the new sprite or, after a failed init,
 * deletes it.
 */
#include "framework/paint/KXPenSprite.h"

#include "framework/paint/KXCanvas.h"

#include "platform/render/GLProgram.h"
#include "platform/render/GLProgramState.h"
#include "platform/render/Renderer.h"
#include "platform/render/Texture2D.h"

#include <cstddef>

KXPenSprite* KXPenSprite::create(const std::string& file) {
    auto* sprite = new KXPenSprite();
    return finish(sprite, sprite->initWithFile(file));
}

KXPenSprite* KXPenSprite::createWithTexture(pl::Texture2D* texture) {
    auto* sprite = new KXPenSprite();
    // A null texture is refused before initWithTexture sees it.
    return finish(sprite, texture && sprite->initWithTexture(texture));
}

KXPenSprite* KXPenSprite::finish(KXPenSprite* sprite, bool initialised) {
    if (!initialised) {
        delete sprite;
        return nullptr;
    }
    if (!KXCanvas::isUseRenderQueueMode()) {
        sprite->setGLProgram(
            pl::GLProgramCache::getInstance().getGLProgram(pl::GLProgram::POSITION_TEXTURE_COLOR));
    }
    sprite->autorelease();
    return sprite;
}

void KXPenSprite::draw(pl::Renderer* renderer, const pl::Mat4& transform, std::uint32_t flags) {
    if (KXCanvas::isUseRenderQueueMode()) {
        pl::Sprite::draw(renderer, transform, flags);
    } else {
        drawNow(renderer, transform);
    }
}

void KXPenSprite::drawNow(pl::Renderer* renderer, const pl::Mat4& transform) {
    if (!texture) {
        return;
    }
    // A stamp without a program state uses the shared program, which must be current before its
    // uniforms are set.
    if (programState) {
        programState->apply(renderer->getProjection(), transform);
    } else {
        pl::GLProgram* program =
            pl::GLProgramCache::getInstance().getGLProgram(pl::GLProgram::POSITION_TEXTURE_COLOR);
        program->use();
        program->setUniformsForBuiltins(renderer->getProjection(), transform);
    }
    // The quad is drawn with the position it has now, so KXPen can move the same sprite on for its
    // next stamp.
    renderer->drawQuadNow(quad, texture, blendFunc);
}
