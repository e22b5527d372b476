/*
 * Builds a character from its table row and runs its animations, tap reactions, thought bubble and
 * touches. Nearly everything hangs on the name of the idle animation: idle-time animations and tap
 * reactions start only while it plays, and each is a one-shot with the idle animation queued
 * behind it, so the skeleton comes back to the state that allows the next. The completion listener
 * notes when other animations end and starts idle-time ones from the idle loop. Delayed switches
 * run as tagged actions on the skeleton and the bubble's cycle as an action on the bubble, so
 * stopping a node's actions cancels what is pending there.
 */
#include "core/components/Model.h"

#include "core/components/OwnSkeletonData.h"
#include "core/flow/Common.h"
#include "core/helpers/CoreLog.h"
#include "core/helpers/HVActionHelper.h"
#include "core/helpers/HVUtils.h"
#include "core/helpers/SkeletonDuration.h"
#include "framework/skeleton/KXSkeletonAnimation.h"
#include "framework/utils/KXUtils.h"
#include "platform/engine/Actions.h"
#include "platform/engine/PropertyList.h"
#include "platform/engine/Touch.h"
#include "platform/render/ParticleSystem.h"
#include "tables/ConfigDataTemplate.h"
#include "tables/ModelConfig.h"
#include "tables/SoundTemplate.h"

#include <cstdio>
#include <cstdlib>

namespace {

const char* const BUBBLE_SKELETON = "game/skeleton/common/air/air";
const pl::Size DEFAULT_SIZE(300, 600);
// Seconds that keep the bubble up: the engine's endless repeat count.
const float FOREVER_SECONDS = 4294967294.0f;
const char* const PET_FUNNY_ANIMATIONS[] = {"aniClick", "aniHappy", "aniHungry", "aniWalk"};

// Takes width and height from the third and fourth of exactly four comma-separated parts:
// "0,0,320,580" gives 320 x 580. Any other number of parts gives the default 300 x 600. A part
// that does not start with a number counts as 0, as `atoi` has it.
pl::Size sizeFromRect(const std::string& text) {
    std::vector<std::string> parts;
    KXUtils::split(text, ",", parts);
    if (parts.size() != 4) {
        return DEFAULT_SIZE;
    }
    return pl::Size(float(std::atoi(parts[2].c_str())), float(std::atoi(parts[3].c_str())));
}

pl::Node* firstChild(pl::Node* node) {
    return node && !node->getChildren().empty() ? node->getChildren().front() : nullptr;
}

} // namespace

Model* Model::create(pl::Node* placeholder, const std::string& modelKey, bool loadSaved) {
    return pl::create<Model>(placeholder, modelKey, loadSaved);
}

Model::~Model() {
    // Someone else may keep the skeleton or the bubble: nothing of theirs calls back in here.
    if (skeleton) {
        skeleton->stopAllActions();
        skeleton->setCompleteListener(nullptr);
        skeleton->setOnClick(nullptr);
    }
    // The bubble's cycle captures `this`, so it must not run on after the model is gone.
    if (ideaBubble) {
        ideaBubble->stopAllActions();
    }
}

// Looked up by `modelKey` on each call, so the key must be set first. The callers check for null
// and fall back to empty texts or zero.
const ModelConfig* Model::row() const {
    return ConfigDataTemplate<ModelConfig>::Tem(modelKey);
}

bool Model::init(pl::Node* placeholder, const std::string& key, bool loadSaved) {
    if (!KXLayer::init()) {
        return false;
    }
    modelKey = key;
    const ModelConfig* config = row();
    if (!config) {
        CORE_LOG(pl::LOG_WARN, "no character row for %s", key.c_str());
        return false;
    }
    idleAnimationName = config->idleAnimation;
    if (!buildSkeleton(*config)) {
        return false;
    }
    pl::Size size = sizeFromRect(config->sizeRect);
    setContentSize(size);
    // With the anchor counted for the position, the layer's position is the middle of its bottom
    // edge. The skeleton goes to the same point inside, x = 150 for a width of 300, so the
    // character stands where the layer is placed.
    setAnchorPoint(pl::Vec2(0.5f, 0));
    setIgnoreAnchorPointForPosition(false);
    skeleton->setPosition(size.width * 0.5f, 0);
    if (placeholder) {
        standBehind(placeholder);
    }
    // Touches inside the character that reach this layer end here.
    KXLayer* stop = KXLayer::create();
    stop->setContentSize(size);
    stop->setClickAble(true);
    stop->setTouchPriority(10);
    addChild(stop);
    restoreOutfit(loadSaved);
    saveCurrentProperties();
    initClickAnimation();
    return true;
}

bool Model::buildSkeleton(const ModelConfig& config) {
    skeletonData = OwnSkeletonData::create(config.skeletonFile);
    if (!skeletonData) {
        return false;
    }
    skeleton = KXSkeletonAnimation::createWithData(skeletonData);
    if (!skeleton) {
        return false;
    }
    skeleton->setSkeletonDataFile(config.skeletonFile + ".json");
    skeleton->setAtlasFile(config.skeletonFile + ".atlas");
    addChild(skeleton);
    // A name of one or two characters counts as no start animation.
    if (config.startAnimation.size() > 2) {
        skeleton->playAnimation(config.startAnimation.c_str(), true, 0);
    }
    if (!config.skin.empty()) {
        skeleton->setSkin(config.skin);
    }
    return true;
}

// A placeholder without a parent leaves the model unattached and untransformed, and creation still
// succeeds. Otherwise the model becomes the placeholder's sibling, at z 4 for a placeholder at z
// 5; the placeholder itself stays.
void Model::standBehind(pl::Node* placeholder) {
    pl::Node* parent = placeholder->getParent();
    if (!parent) {
        return;
    }
    pl::Vec2 world = parent->convertToWorldSpace(placeholder->getPosition());
    parent->addChild(this, placeholder->getLocalZOrder() - 1);
    setPosition(parent->convertToNodeSpace(world));
    setScale(placeholder->getScaleX(), placeholder->getScaleY());
    setRotation(placeholder->getRotation());
}

// --- Animations

void Model::playAnimation(const char* name, bool loop, int track) {
    skeleton->playAnimation(name, loop, track);
}

void Model::addAnimation(const char* name, bool loop, int track, float delay) {
    skeleton->addAnimation(name, loop, track, delay);
}

// Queues the looping idle animation on the same track, delayed by the one-shot's own length. If
// the one-shot cannot start, nothing is queued.
void Model::playOnceThenIdle(const char* name) {
    if (!skeleton->playAnimation(name, false, 0)) {
        CORE_LOG(pl::LOG_WARN, "%s has no animation %s", modelKey.c_str(), name ? name : "(null)");
        return;
    }
    skeleton->addAnimation(idleAnimationName.c_str(), true, 0,
                           SkeletonDuration::of(skeleton, name));
}

void Model::playSpecialAnimation(const char* name, bool force) {
    if (!force && skeleton->getPlayingAnimationName(0) != idleAnimationName) {
        return;
    }
    playOnceThenIdle(name);
}

void Model::playFunnyAnimation(int index) {
    if (isAnimal()) {
        // A pet's index counts from 1, hence the shift by one; outside 1 to 4 nothing changes.
        if (index >= 1 && index <= 4) {
            skeleton->playAnimation(PET_FUNNY_ANIMATIONS[index - 1], true, 0);
        }
        return;
    }
    // Index 7 gives "aniFunnyface007". The animation loops with no idle queued behind it, so tap
    // reactions stay blocked until something else brings the idle animation back.
    char name[32];
    std::snprintf(name, sizeof(name), "aniFunnyface%03i", index);
    skeleton->playAnimation(name, true, 0);
}

bool Model::isAnimal() const {
    const ModelConfig* config = row();
    return config && config->isAnimal;
}

// --- Idle-time animations and tap reactions

void Model::setAutoAnimationNames(const std::vector<std::string>& names) {
    autoAnimationNames = names;
    initAutoAnimation();
}

void Model::setClickAnimationNames(const std::vector<std::string>& names) {
    clickAnimationNames = names;
}

void Model::setAutoAnimationFromConfig() {
    const ModelConfig* config = row();
    setAutoAnimationNames(HVUtils::split(config ? config->autoAnimations : "", "#"));
}

void Model::setClickAnimationFromConfig() {
    const ModelConfig* config = row();
    setClickAnimationNames(HVUtils::split(config ? config->clickAnimations : "", "#"));
}

// Lets a request be compared with where things are heading, not with the present flag. With the
// flag off and a switch to on pending, this gives true: another "on" is then ignored, while an
// "off" cancels the pending one.
bool Model::comingState(int tag, bool target, bool current) const {
    return skeleton->getActionByTag(tag) ? target : current;
}

void Model::setAutoAnimationEnable(bool enable, float delay, float interval) {
    // A call that ends here also leaves the old interval in force, even if it brings a new one.
    if (enable == comingState(TAG_AUTO_SWITCH, autoAnimationTarget, autoAnimationEnabled)) {
        return;
    }
    autoAnimationTarget = enable;
    // The interval counts at once, even when the switch itself is delayed. Fractions are cut: 13.9
    // becomes 13, and 0.5 becomes 0, which means no waiting.
    autoAnimationInterval = std::int64_t(interval);
    skeleton->stopAllActionsByTag(TAG_AUTO_SWITCH);
    if (delay < 0.01f) {
        autoAnimationEnabled = enable;
        return;
    }
    auto* later = pl::Sequence::create(
        pl::DelayTime::create(delay),
        pl::CallFunc::create([this, enable] { autoAnimationEnabled = enable; }));
    later->setTag(TAG_AUTO_SWITCH);
    skeleton->runAction(later);
}

void Model::setClickAnimationEnable(bool enable, float delay) {
    if (enable == comingState(TAG_CLICK_SWITCH, clickAnimationTarget, clickAnimationEnabled)) {
        return;
    }
    clickAnimationTarget = enable;
    skeleton->stopAllActionsByTag(TAG_CLICK_SWITCH);
    auto* later = pl::Sequence::create(
        pl::DelayTime::create(delay),
        pl::CallFunc::create([this, enable] { clickAnimationEnabled = enable; }));
    later->setTag(TAG_CLICK_SWITCH);
    skeleton->runAction(later);
}

// The flag keeps the listener from being installed twice. The listener reads the list of names at
// each completion, so a new list needs no new listener.
void Model::initAutoAnimation() {
    if (completeListenerSet) {
        return;
    }
    completeListenerSet = true;
    skeleton->setCompleteListener([this](int track, int) { onTrackCompleted(track); });
}

// The name last started on track 0 is still the one that completes: a queued follower's start
// is reported after the completion.
void Model::onTrackCompleted(int track) {
    if (track != 0) {
        return;
    }
    std::int64_t now = KXUtils::millisecond();
    // Whatever ends on track 0 other than the idle animation restarts the waiting time.
    if (skeleton->getAnimationName(0) != idleAnimationName) {
        lastAnimationEndTime = now;
        return;
    }
    // With an interval of 13 and a one-shot that ended at 100000 ms, an idle pass completing at
    // 112000 is too early and one at 114000 starts an animation. Before anything has ended the
    // stored time is 0, so the first idle pass after switching on qualifies.
    if (!autoAnimationEnabled || autoAnimationNames.empty() ||
        now - lastAnimationEndTime < autoAnimationInterval * 1000) {
        return;
    }
    if (autoVoiceKey.size() > 2) {
        HVUtils::playVoice(autoVoiceKey, 0, 10);
    }
    const std::string& name =
        autoAnimationNames[std::size_t(KXUtils::randomInt(int(autoAnimationNames.size())))];
    playOnceThenIdle(name.c_str());
}

void Model::initClickAnimation() {
    skeleton->setClickAble(true);
    skeleton->noClickMoveEffect();
    skeleton->setTouchSwallowsTouches(false);
    skeleton->setOnClick([this](pl::Node*, KXTouchEvent* event) { onClicked(event); });
}

void Model::onClicked(KXTouchEvent* event) {
    // Requiring the idle animation drops taps made during a reaction, so reactions neither cut
    // each other off nor pile up.
    if (!clickAnimationEnabled || clickAnimationNames.empty() || !event ||
        !containsTouchLocation(event->touch) ||
        skeleton->getPlayingAnimationName(0) != idleAnimationName) {
        return;
    }
    if (pl::Node* picture = firstChild(ideaBubble)) {
        // This ends the picture's breathing too, so it would not fight the bounce over the scale;
        // the breath is started again 0.6 seconds later.
        picture->stopAllActions();
        HVActionHelper::playBounceAction(picture, 1, false);
        HVUtils::delayExecuteWithNode(picture, 0.6f, pl::CallFunc::create([picture] {
                                          HVActionHelper::playBreathAction(picture, false);
                                      }));
    }
    if (clickVoiceKey.size() > 2) {
        HVUtils::playVoice(clickVoiceKey, 0, 3);
    }
    // The index moves before it is used: with three names the taps play entries 1, 2, 0, 1 and so
    // on. The test also brings the index back into range after a shorter list was set.
    clickAnimationIndex =
        clickAnimationIndex + 1 >= int(clickAnimationNames.size()) ? 0 : clickAnimationIndex + 1;
    playOnceThenIdle(clickAnimationNames[std::size_t(clickAnimationIndex)].c_str());
    if (clickParticleName.size() > 5) {
        playTapParticle();
    }
}

void Model::playTapParticle() {
    pl::Vec2 at(getContentSize().width / 2, getContentSize().height / 2);
    // Starts from the bone "zui" where the skeleton has one, else from the middle of the layer.
    // The shift of 80 applies to both: without the bone, a 300 x 600 model gives (230, 300).
    if (skeleton->findBone("zui")) {
        at = convertToNodeSpace(skeleton->getBoneWorldPosition("zui"));
    }
    at.x += 80;
    if (pl::ParticleSystem* particle =
            HVUtils::playParticle(clickParticleName.c_str(), this, 200)) {
        particle->setPosition(at);
    }
}

// --- Thought bubble

KXSkeletonAnimation* Model::getIdealBubble() {
    // Created on first use and hidden until popped up. As a child of the skeleton it moves and
    // scales with the character. After a failed load the next call tries again.
    if (ideaBubble) {
        return ideaBubble;
    }
    ideaBubble = KXSkeletonAnimation::createWithFile(BUBBLE_SKELETON, 1.0f);
    if (!ideaBubble) {
        return nullptr;
    }
    const ModelConfig* config = row();
    pl::Vec2 scale = pl::PropertyList::pointFromString(config ? config->bubbleScale : "");
    ideaBubble->setScale(scale.x, scale.y);
    ideaBubble->setPosition(
        pl::PropertyList::pointFromString(config ? config->bubblePosition : ""));
    skeleton->addChild(ideaBubble);
    ideaBubble->setVisible(false);
    ideaBubble->saveCurrentProperties();
    return ideaBubble;
}

void Model::setIdeaBubbleSpriteIsVisible(bool visible, bool animated) {
    pl::Node* picture = firstChild(ideaBubble);
    if (!picture) {
        return;
    }
    // An older fade-out left running would hide a picture that has just been shown.
    picture->stopAllActionsByTag(TAG_BUBBLE_FADE);
    if (!animated) {
        picture->setOpacity(visible ? 255 : 0);
        picture->setVisible(visible);
        return;
    }
    // Showing comes before the fade-in and hiding after the fade-out, since a hidden picture would
    // fade unseen.
    pl::Action* fade =
        visible ? static_cast<pl::Action*>(
                      pl::Sequence::create(pl::Show::create(), pl::FadeTo::create(0.3f, 255)))
                : pl::Sequence::create(pl::FadeTo::create(0.3f, 0), pl::Hide::create());
    fade->setTag(TAG_BUBBLE_FADE);
    picture->runAction(fade);
}

void Model::startPopIdeaBubble(float delay, bool withSound) {
    KXSkeletonAnimation* bubble = getIdealBubble();
    if (!bubble) {
        return;
    }
    bubble->setVisible(true);
    // Drops an earlier cycle or pending start, so that two cycles never run on one bubble.
    bubble->stopAllActions();
    setIdeaBubbleSpriteIsVisible(false, false);
    const ModelConfig* config = row();
    // Cut to whole seconds, 2.8 to 2. From 100 up the bubble is meant to stay, and the closing
    // steps of the cycle are practically never reached.
    float showingTime = config ? float(int(config->bubbleShowTime)) : 0;
    if (showingTime >= 100) {
        showingTime = FOREVER_SECONDS;
    }
    HVUtils::delayExecuteWithNode(bubble, delay,
                                  pl::CallFunc::create([this, withSound, showingTime] {
                                      popBubbleCycle(withSound, showingTime);
                                  }));
}

// One round lasts opening + showing time + pause: 0.5, 3 and 2 seconds make 5.5. "aniEnd" has no
// wait of its own and plays within the pause. The opening's length is measured once, before the
// first round.
void Model::popBubbleCycle(bool withSound, float showingTime) {
    KXSkeletonAnimation* bubble = ideaBubble;
    bubble->setToSetupPose();
    float opening = SkeletonDuration::of(bubble, "aniStart");
    const ModelConfig* config = row();
    float pause = config ? config->bubblePause : 0;
    auto* cycle = pl::Sequence::create(
        pl::CallFunc::create([this, bubble, withSound, opening] {
            if (withSound && hasSoundKey("Common:031")) {
                Common::sound.play("Common:031");
            }
            bubble->playAnimation("aniStart", false, 0);
            bubble->addAnimation("aniIdle", true, 0, opening);
            if (ideaBubbleFiller) {
                ideaBubbleFiller(bubble);
                // The filler may have put in a new picture, which must stay hidden until the
                // bubble has opened; new children also need their breath started.
                setIdeaBubbleSpriteIsVisible(false, false);
                breathNodeChildren(bubble);
            }
        }),
        pl::DelayTime::create(opening),
        pl::CallFunc::create([this] { setIdeaBubbleSpriteIsVisible(true, true); }),
        pl::DelayTime::create(showingTime), pl::CallFunc::create([this, bubble] {
            bubble->playAnimation("aniEnd", false, 0);
            setIdeaBubbleSpriteIsVisible(false, true);
        }),
        pl::DelayTime::create(pause));
    bubble->runAction(pl::RepeatForever::create(cycle));
}

void Model::endPopIdeaBubble() {
    if (!ideaBubble) {
        return;
    }
    // Must come first, or the cycle would open the bubble again. The picture's fade runs on the
    // picture, not on the bubble, and is not affected.
    ideaBubble->stopAllActions();
    ideaBubble->setToSetupPose();
    ideaBubble->playAnimation("aniEnd", false, 0);
    setIdeaBubbleSpriteIsVisible(false, true);
}

// Judged by the animation on track 0, so it is already false while the bubble closes and during
// the pause.
bool Model::isPopIdeaVisible() const {
    if (!ideaBubble) {
        return false;
    }
    std::string playing = ideaBubble->getPlayingAnimationName(0);
    return playing == "aniStart" || playing == "aniIdle";
}

void Model::breathNodeChildren(pl::Node* node) {
    if (!node) {
        return;
    }
    // Goes through a copy of the list, so a change to the node's children on the way cannot upset
    // the loop. The tag test keeps a child from getting two breaths at once.
    for (pl::Node* child : std::vector<pl::Node*>(node->getChildren())) {
        if (!child->getActionByTag(HVActionHelper::TAG_BREATH)) {
            HVActionHelper::playBreathAction(child, true);
        }
    }
}

// --- Touch

bool Model::containsTouchLocation(pl::Touch* touch) {
    return touch && containsPositionWorld(touch->getLocation());
}

bool Model::containsPositionWorld(const pl::Vec2& worldPoint) const {
    // The test is made in the model's own space, so its scale and rotation are accounted for.
    pl::Vec2 local = convertToNodeSpace(worldPoint);
    return pl::Rect(0, 0, getContentSize().width, getContentSize().height).containsPoint(local);
}

void Model::touchesBegan(const std::vector<pl::Touch*>& touches, pl::Event* event) {
    bool takesSecondFinger = touching && (zoomAble || rotateAble) && secondTouchId == -1;
    if (touchFilter && takesSecondFinger) {
        for (pl::Touch* touch : touches) {
            // The filter is asked once at most, about the first touch that is not the first
            // finger. A refusal keeps the whole batch from the framework. The record is freed
            // right after the question, so the filter must not keep the pointer.
            if (touch && touch->getID() != firstTouchId) {
                std::unique_ptr<KXTouchEvent> record = newTouchEvent(touch);
                if (!touchFilter(this, record.get())) {
                    return;
                }
                break;
            }
        }
    }
    KXLayer::touchesBegan(touches, event);
}
