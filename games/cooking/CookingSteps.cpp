#include "games/cooking/CookingSteps.h"

#include "core/components/StarBar.h"
#include "core/flow/Common.h"
#include "core/flow/PBase.h"
#include "core/helpers/HVTipHelper.h"
#include "core/helpers/HVUtils.h"
#include "framework/layout/KXLayerJson.h"
#include "framework/nodes/KXSprite.h"
#include "games/GamesLog.h"
#include "platform/engine/Actions.h"

namespace {

const float SWITCH_VOICE_INTERVAL = 6;
const float FINGER_TURN = -135;

} // namespace

StarProgressBar* CookingSteps::initStarsAndLayout(PBase* scene, const char* layout) {
    scene->starBar = StarBar::create(scene, 1);
    StarProgressBar* progress = StarProgressBar::create(scene, eDirectionLeft);
    scene->initSceneJson(layout);
    if (!GAMES_CHECK(scene->starBar && progress && scene->sceneLayout, "no star bars or layout %s",
                     layout)) {
        return nullptr;
    }
    return progress;
}

pl::Vec2 CookingSteps::worldOf(pl::Node* node) {
    if (!node) {
        return pl::Vec2::ZERO;
    }
    return node->getParent() ? node->getParent()->convertToWorldSpace(node->getPosition())
                             : node->getPosition();
}

pl::Vec2 CookingSteps::savedPositionOf(pl::Node* node) {
    KXBase* base = KXBase::convertToKXBase(node);
    return base ? base->getSavedPosition() : node->getPosition();
}

void CookingSteps::askForSwitch(PBase* scene, KXSprite* button, const pl::Vec2& fingerAt) {
    HVTipHelper::playBounceTip(button, 1, false);
    if (KXSprite* finger = HVTipHelper::playFingerTouchTip(scene->sceneLayout, fingerAt, 1)) {
        finger->setRotation(FINGER_TURN);
    }
    button->setEnabled(true, false);
    Common::sound.play("Common:027");
    HVUtils::playVoice("Common:054", 0, 0);
    auto* repeat = pl::RepeatForever::create(
        pl::Sequence::create(pl::DelayTime::create(SWITCH_VOICE_INTERVAL),
                             pl::CallFunc::create([] { HVUtils::playVoice("Common:054", 0, 0); })));
    repeat->setTag(TAG_SWITCH_VOICE);
    scene->runAction(repeat);
}

void CookingSteps::stopAskingForSwitch(PBase* scene, KXSprite* button) {
    scene->stopActionByTag(TAG_SWITCH_VOICE);
    button->setEnabled(false, false);
    button->stopActionByTag(HVTipHelper::TAG_BOUNCE_TIP);
    HVTipHelper::stopFingerTouchTip(scene->sceneLayout);
}
