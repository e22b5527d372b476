/*
 * Draws a solid-colour sprite through the pack's grey shader pair and compares one screen pixel
 * with the luminance worked out by hand.
 */
#include "tests/assets/PackFixture.h"

#include "platform/engine/Scene.h"
#include "platform/render/GLProgram.h"
#include "platform/render/Sprite.h"

using PackShaders = PackFixture;

TEST_F(PackShaders, TheGreyShaderPairDrawsASpriteInItsLuminance) {
    pl::GLProgram* grey = pl::GLProgram::createWithFilenames("shader/gray.vsh", "shader/gray.fsh");
    ASSERT_NE(nullptr, grey);
    ASSERT_TRUE(grey->isLinked()) << grey->getErrorLog();
    pl::Sprite* sprite = pl::Sprite::createWithTexture(solidTexture(8, 8, {200, 40, 40, 255}));
    sprite->setPosition(100, 100);
    sprite->setGLProgram(grey);
    scene()->addChild(sprite);
    // The sum is 59.8 + 23.48 + 4.56 = 87.84, so 88 is expected in each colour channel, give or
    // take 2.
    drawFrame();
    // 0.299 * 200 + 0.587 * 40 + 0.114 * 40
    EXPECT_TRUE(colorNear(screenPixel(100, 100), {88, 88, 88, 255}, 2));
}
