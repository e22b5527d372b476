/*
 * Turns one-finger touches into symbol reports for its owner. Moves collect points, and lifting
 * the finger after a long enough hold has the recognizer judge them and passes the kept symbol id
 * to the check callback as text. Quick taps are not judged: a first one reports after a short
 * wait, a second one within that wait reports at once. The kept id outlives the stroke, so a tap
 * repeats the last judgement. The template store must be filled before the layer is created,
 * because init copies the templates.
 */
#include "games/play/balloons/P008TouchLayer.h"

#include "core/flow/Common.h"
#include "core/helpers/HVUtils.h"
#include "framework/paint/KXCanvas.h"
#include "framework/paint/KXPen.h"
#include "framework/utils/KXUtils.h"
#include "games/GamesLog.h"
#include "platform/engine/Director.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture2D.h"
#include "tables/SoundTemplate.h"

#include <cstdio>

namespace {

const char* const CLICK_KEY = "P008TouchLayer.click";

} // namespace

P008TouchLayer* P008TouchLayer::create(SaveCallback save, CheckCallback check) {
    return pl::Creation::make<P008TouchLayer>(std::move(save), std::move(check));
}

bool P008TouchLayer::init(SaveCallback save, CheckCallback check) {
    if (!pl::Layer::init()) {
        return false;
    }
    sparkle = HVUtils::playParticle("click02.plist", this, SPARKLE_Z);
    // The same particle effect is restarted for every stroke, so it has to outlive a finished run.
    // It can be null, hence the checks wherever it is used.
    if (sparkle) {
        sparkle->setAutoRemoveOnFinish(false);
        sparkle->setVisible(false);
    }
    saveCallback = std::move(save);
    checkCallback = std::move(check);
    keptId = 0;
    recognizer.loadTemplates();
    tapPending = false;
    effectNode = pl::Node::create();
    addChild(effectNode, EFFECT_Z);
    initSceneTouch();
    initCanvas();
    return true;
}

void P008TouchLayer::initSceneTouch() {
    auto* listener = pl::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](pl::Touch* touch, pl::Event* event) {
        return onTouchBegan(touch, event);
    };
    listener->onTouchMoved = [this](pl::Touch* touch, pl::Event* event) {
        onTouchMoved(touch, event);
    };
    listener->onTouchEnded = [this](pl::Touch* touch, pl::Event* event) {
        onTouchEnded(touch, event);
    };
    listener->onTouchCancelled = [this](pl::Touch* touch, pl::Event* event) {
        onTouchCancelled(touch, event);
    };
    // Tied to this layer's place in the scene graph; the callbacks capture the bare layer pointer
    // and so must not outlive it.
    pl::Director::getInstance().getEventDispatcher()->addEventListenerWithSceneGraphPriority(
        listener, this);
}

void P008TouchLayer::initCanvas() {
    const pl::Size& size = getContentSize();
    canvas = KXCanvas::create(size.width, size.height);
    if (!canvas) {
        GAMES_LOG(pl::LOG_WARN, "no drawing canvas; strokes are matched unseen");
        return;
    }
    // A layer places its corner, not its anchor, at its position unless told otherwise: the
    // canvas would lie in the screen's upper right quarter and take no stroke begun elsewhere.
    canvas->setIgnoreAnchorPointForPosition(false);
    canvas->setAnchorPoint(pl::Vec2(0.5f, 0.5f));
    canvas->setPosition(pl::Vec2(size.width / 2, size.height / 2));
    canvas->setTouchDrawEnabled(true, false, false, false);
    canvas->setTouchDrawOutside(false);
    canvas->setVisible(true);
    canvas->saveCurrentProperties();
    // The layer's own listener, behind the canvas's, must hear every stroke too.
    canvas->setTouchSwallowsTouches(false);
    addChild(canvas);
    if (KXPen* pen = KXPen::create(PEN_FILE)) {
        canvas->setPen(pen);
    } else {
        GAMES_LOG(pl::LOG_WARN, "no pen %s", PEN_FILE);
    }
    if (pl::Sprite* picture = canvas->getCanvasSprite()) {
        if (pl::Texture2D* texture = picture->getTexture()) {
            texture->setAntiAliasTexParameters();
        }
    }
    // Wipes the canvas to transparent as soon as a stroke ends. The matcher is unaffected, since
    // it works from the points this layer records itself.
    canvas->setOnTouchDrawEnd([](KXCanvas* drawn, pl::Touch*) {
        drawn->beginDrawWithClear(0, 0, 0, 0);
        drawn->endDraw();
    });
}

void P008TouchLayer::closeCanvas() {
    if (canvas) {
        canvas->removeFromParent();
        // Makes a second call do nothing.
        canvas = nullptr;
    }
}

// --- Touches

bool P008TouchLayer::onTouchBegan(pl::Touch* touch, pl::Event*) {
    strokeStartTime = MilliSecondNow();
    startDrawingSound();
    if (sparkle) {
        sparkle->setVisible(true);
        sparkle->resetSystem();
        sparkle->setPosition(convertToNodeSpace(touch->getLocation()));
    }
    // Claims the touch, without which its moves and its end would not be delivered here. The
    // touch-down place itself is not recorded; the stroke begins with the first move.
    return true;
}

void P008TouchLayer::onTouchMoved(pl::Touch* touch, pl::Event*) {
    FingerRecord(touch);
    if (sparkle) {
        sparkle->setPosition(convertToNodeSpace(touch->getLocation()));
    }
}

void P008TouchLayer::onTouchEnded(pl::Touch*, pl::Event*) {
    stopFingerEffects();
    std::int64_t held = MilliSecondNow() - strokeStartTime;
    // Only the time held separates a stroke from a tap, not the distance moved: a fast flick
    // counts as a tap and its points are never judged.
    if (held >= TAP_MILLISECONDS) {
        FingerJudge();
        DoSomething();
        return;
    }
    // The first tap only arms the timer, and Click reports when the window runs out. A second tap
    // inside the window finds the flag raised, lowers it and reports straight away.
    if (!tapPending) {
        scheduleOnce([this](float elapsed) { Click(elapsed); }, TAP_WINDOW, CLICK_KEY);
        tapPending = true;
        return;
    }
    DoubleClick();
    DoSomething();
}

void P008TouchLayer::onTouchCancelled(pl::Touch*, pl::Event*) {
    stopFingerEffects();
}

void P008TouchLayer::startDrawingSound() {
    // Stopped first so that a new stroke restarts the sound instead of laying a second one over
    // it.
    Common::sound.stop(DRAW_SOUND);
    if (hasSoundKey(DRAW_SOUND)) {
        Common::sound.play(DRAW_SOUND);
    }
}

void P008TouchLayer::stopFingerEffects() {
    if (sparkle) {
        sparkle->stopSystem();
    }
    Common::sound.stop(DRAW_SOUND);
    effectNode->removeAllChildren();
}

// --- Strokes

void P008TouchLayer::FingerRecord(pl::Touch* touch) {
    // View coordinates, y down, as the templates use; the sparkle uses getLocation instead. The
    // matcher's scale depends on position, so swapping the two would change which symbols match.
    pl::Vec2 place = touch->getLocationInView();
    strokePoints.push_back({double(place.x), double(place.y)});
}

void P008TouchLayer::FingerJudge() {
    // A long press without a move leaves the kept id alone, so the report that follows repeats the
    // previous symbol.
    if (strokePoints.empty()) {
        return;
    }
    FingerRecognizer::P008MatchResult result = recognizer.recognize(strokePoints);
    // A score of 0 comes back when there are no templates, and the old id then stays. An unmatched
    // stroke scores 1 with id 0 and does overwrite it.
    if (result.score != 0.0) {
        keptId = result.id;
    }
}

void P008TouchLayer::DoSomething() {
    char text[16];
    // Id 7 becomes "007_s", and an unmatched stroke "000_s".
    std::snprintf(text, sizeof(text), "%03d_s", keptId);
    if (checkCallback) {
        checkCallback(text);
    }
    // Cleared after each report, so that the next stroke does not continue this one.
    strokePoints.clear();
}

void P008TouchLayer::Click(float) {
    if (!tapPending) {
        return;
    }
    tapPending = false;
    DoSomething();
}

void P008TouchLayer::DoubleClick() {
    // The scheduled Click is left in place; finding the flag down, it returns without a second
    // report.
    tapPending = false;
}

std::int64_t P008TouchLayer::MilliSecondNow() const {
    return KXUtils::millisecond();
}

void P008TouchLayer::EffectFollow(pl::Touch* touch) {
    if (pl::Sprite* stamp = pl::Sprite::create(PEN_FILE)) {
        // Stamps gather under the effect node until stopFingerEffects removes them all at the end
        // of the touch.
        stamp->setPosition(effectNode->convertToNodeSpace(touch->getLocation()));
        effectNode->addChild(stamp);
    }
}
