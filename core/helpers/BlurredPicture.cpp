/*
 * Draws a node tree into an off-screen texture and prepares that texture for a blurred second
 * draw. The first step hands back a picture whose sprite carries the blur shader, so the blur
 * takes effect when that picture is itself drawn, as the second step does into its target.
 */
#include "core/helpers/BlurredPicture.h"

#include "framework/shaders/KXSpriteShader.h"
#include "platform/render/GLProgramState.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Renderer.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture2D.h"

pl::RenderTexture* BlurredPicture::drawThroughBlur(pl::Node* layout) {
    const pl::Size& size = layout->getContentSize();
    pl::RenderTexture* picture = pl::RenderSystem::isReady()
                                     ? pl::RenderTexture::create(int(size.width), int(size.height))
                                     : nullptr;
    if (!picture) {
        return nullptr;
    }
    pl::Vec2 centre(size.width / 2, size.height / 2);
    picture->getTexture()->setAntiAliasTexParameters();
    picture->setPosition(centre);
    pl::Vec2 position = layout->getPosition();
    // Drawn as a root, the layout lands in the texture by its own position, so it stands at the
    // middle for this draw.
    layout->setPosition(centre);
    picture->beginWithClear(0, 0, 0, 0);
    pl::RenderSystem::getRenderer()->visitAsRoot(layout);
    picture->end();
    // Runs the queued drawing now instead of with the next frame.
    pl::RenderSystem::getRenderer()->render();
    layout->setPosition(position);
    pl::Sprite* blurred = picture->getSprite();
    blurred->setGLProgram(KXSpriteShaderBlurQuick::getShader());
    if (pl::GLProgramState* state = blurred->getGLProgramState()) {
        // The size of one pixel in texture coordinates: a width of 1000 gives 0.001.
        state->setUniformVec2("resolution", pl::Vec2(1 / size.width, 1 / size.height));
    }
    return picture;
}

void BlurredPicture::drawInto(pl::RenderTexture* target, pl::Node* source) {
    target->beginWithClear(0, 0, 0, 0);
    pl::RenderSystem::getRenderer()->visitAsRoot(source);
    target->end();
    pl::RenderSystem::getRenderer()->render();
    target->getSprite()->setBlendFunc(pl::BlendFunc::ALPHA_NON_PREMULTIPLIED);
}
