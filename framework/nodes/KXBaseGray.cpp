/*
 * Switches a node, and on request its subtree, between the gray shader and the engine's standard
 * textured program. The node's own program changes only when its flag does, but a recursive call
 * goes down regardless, so children follow even if their parent is already in the requested state.
 * Plain children keep no flag and get the program directly.
 */
#include "framework/nodes/KXBase.h"

#include "framework/shaders/KXSpriteShader.h"

#include "platform/render/GLProgram.h"
#include "platform/render/Sprite.h"

namespace {

// Only sprites draw through a program; other nodes have nothing to change.
void useGrayProgram(pl::Node* node, bool gray) {
    auto* sprite = dynamic_cast<pl::Sprite*>(node);
    if (!sprite) {
        return;
    }
    sprite->setGLProgram(gray ? KXSpriteShaderGray::getShader()
                              : pl::GLProgramCache::getInstance().getGLProgram(
                                    pl::GLProgram::POSITION_TEXTURE_COLOR_NO_MVP));
}

} // namespace

void KXBase::setGrayEnabled(bool gray, bool recursive) {
    pl::Node* node = nodeInstance();
    if (gray != grayEnabled) {
        grayEnabled = gray;
        useGrayProgram(node, gray);
    }
    if (!recursive || !node) {
        return;
    }
    for (pl::Node* child : node->getChildren()) {
        if (KXBase* base = convertToKXBase(child)) {
            base->setGrayEnabled(gray, true);
        } else {
            // The walk ends at a plain child; nodes below it keep their program.
            useGrayProgram(child, gray);
        }
    }
}
