/*
 * Runs a two-line dialogue as a chain of timed actions over an activity. init picks the dialogue
 * row, builds the layout, buttons, models and blurred background, and joins the scene last. Once
 * the scene transition ends, startSpeak plays the first line, handOver swaps text and name plate
 * and starts the second, and skipTalking closes the overlay, whether by tap or after the last
 * line. Speech sequences run on the speakers' skeletons under TAG_TALK, so stopping the layer's
 * own actions doesn't stop them; the ended flag keeps the closing from running twice.
 */
#include "core/components/NpcTalking.h"

#include "core/components/Model.h"
#include "core/flow/Common.h"
#include "core/flow/GameGlobals.h"
#include "core/flow/Loading.h"
#include "core/helpers/BlurredPicture.h"
#include "core/helpers/CoreLog.h"
#include "core/helpers/SkeletonDuration.h"
#include "framework/layout/KXLayerJson.h"
#include "framework/skeleton/KXSkeletonAnimation.h"
#include "framework/utils/KXUtils.h"
#include "framework/widgets/KXButton.h"
#include "platform/base/ProcessReset.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Director.h"
#include "platform/render/Label.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/RenderTexture.h"
#include "tables/AnimeTemplate.h"
#include "tables/ConfigDataTemplate.h"
#include "tables/ConfigLanguageSetting.h"
#include "tables/ModelConfig.h"

#include <cstdio>

namespace {

const char* const DIALOGUE_LAYOUT = "game/json/dia.json";
const char* const SKIP_BUTTON = "game/01_common/ui/skip.png";
const char* const HOME_BUTTON = "button/home.png";
// The system font of the Chinese text: the pack's own face with CJK glyphs, so the line never
// depends on what the device falls back to.
const char* const CHINESE_FONT = "fonts/DroidSansFallbackFull.ttf";
const char* const LATIN_FONT = "fonts/Monotype Corsiva.TTF";
const pl::Color4B OUTLINE(213, 122, 213, 255);
const int OUTLINE_WIDTH = 3;
const int CHINESE = 1;
// A hidden name plate waits this far below its saved position.
const float PLATE_DROP = 80;
// The first three orders apply inside the overlay: blur at the back, then the buttons, then the
// dialogue layout. OVERLAY_Z places the overlay itself among the children of the activity layout's
// parent.
const int BUTTON_Z = 100;
const int LAYOUT_Z = 1000;
const int BLUR_Z = 10;
const int OVERLAY_Z = 10000;

// The constant exists for its initializer, which registers the clearing of the indexes when the
// program starts.
const bool talkIndexReset = pl::ProcessReset::add(pl::ProcessReset::GAME, "dialogue indexes",
                                                  [] { NpcTalking::talkIndexes.clear(); });

} // namespace

std::map<std::string, int> NpcTalking::talkIndexes;

NpcTalking* NpcTalking::show(pl::Node* layout, GameNumber gameNumber,
                             const std::function<void()>& callback) {
    return pl::create<NpcTalking>(layout, gameNumber, callback);
}

NpcTalking::~NpcTalking() {
    pl::Director::getInstance().purgeCachedData();
}

// --- Talk index

std::string NpcTalking::convertGameNoToString(GameNumber gameNumber) {
    // The clamp keeps the number between 2 and 11, so the key with its terminator takes five bytes
    // and fits the buffer: 1 gives "P002", 7 gives "P007", 15 gives "P011".
    int number = int(gameNumber);
    if (number < 3 || number > 11) {
        number = number > 11 ? 11 : 2;
    }
    char key[8];
    std::snprintf(key, sizeof(key), "P%03i", number);
    return key;
}

int NpcTalking::getTalkIndex(const std::string& gameKey) {
    // A new key starts at 0, which counts as not chosen yet. The pick is written through the
    // reference, so later calls return the same index until setNextTalkIndex moves it.
    int& index = talkIndexes[gameKey];
    if (index != 1 && index != 2) {
        index = 1 + KXUtils::randomInt(2);
    }
    return index;
}

void NpcTalking::setNextTalkIndex(const std::string& gameKey) {
    int& index = talkIndexes[gameKey];
    // 1 becomes 2 and 2 becomes 1; a key without an index goes from 0 to 1.
    index = index + 1 >= 3 ? 1 : index + 1;
}

std::string NpcTalking::getConfigKey(GameNumber gameNumber) {
    std::string gameKey = convertGameNoToString(gameNumber);
    return gameKey + "_" + std::to_string(getTalkIndex(gameKey));
}

// Looked up again through configKey on each call. init refuses a missing row, and the other
// methods use the result without a null test, so configKey must stay unchanged afterwards.
const AnimeTemplate* NpcTalking::row() const {
    return ConfigDataTemplate<AnimeTemplate>::Tem(configKey);
}

// --- Building

bool NpcTalking::init(pl::Node* sceneLayout, GameNumber game, const std::function<void()>& done) {
    if (!KXLayer::init() ||
        !CORE_CHECK(sceneLayout && sceneLayout->getParent(), "no activity layout in a scene")) {
        return false;
    }
    gameNumber = game;
    endCallback = done;
    configKey = getConfigKey(game);
    if (!row()) {
        CORE_LOG(pl::LOG_WARN, "no dialogue row %s", configKey.c_str());
        return false;
    }
    if (!initLayerJson()) {
        return false;
    }
    initSkipAndBack();
    if (!initModel()) {
        return false;
    }
    initSpeakFonts();
    initShaderBlur(sceneLayout);
    sceneLayout->getParent()->addChild(this, OVERLAY_Z);
    return true;
}

bool NpcTalking::initLayerJson() {
    layout = KXLayerJson::create(DIALOGUE_LAYOUT);
    if (!layout) {
        return false;
    }
    auto& director = pl::Director::getInstance();
    // The anchor is the middle of the bottom edge, so the layout stands centred on the lower edge
    // of the visible area and grows upwards when scaled.
    layout->setAnchorPoint(pl::Vec2(0.5f, 0));
    layout->setIgnoreAnchorPointForPosition(false);
    layout->setPosition(director.getWinSize().width * 0.5f, director.getVisibleOrigin().y);
    layout->setScale(TO_SCALE_HEIGHT);
    addChild(layout, LAYOUT_Z);
    return true;
}

// The button starts transparent and disabled; runFadeAction shows it and then enables it. A
// missing picture gives null, which runFadeAction accepts, so the dialogue still works without
// that button.
KXButton* NpcTalking::makeButton(const char* file, bool atRight,
                                 void (NpcTalking::*onClick)(pl::Node*, KXTouchEvent*)) {
    KXButton* button = KXButton::create(file);
    if (!button) {
        CORE_LOG(pl::LOG_WARN, "no button picture %s", file);
        return nullptr;
    }
    button->setNormalAniType(KXButton::NORMAL_WOBBLE);
    button->setClickAniType(KXButton::CLICK_SCALE);
    button->setOnClick(
        [this, onClick](pl::Node* node, KXTouchEvent* event) { (this->*onClick)(node, event); });
    button->setOpacity(0);
    button->setEnabled(false, false);
    auto& director = pl::Director::getInstance();
    pl::Vec2 origin = director.getVisibleOrigin();
    pl::Size visible = director.getVisibleSize();
    pl::Size size = button->getContentSize();
    // The centre is placed so that 15 units stay free at the side: with origin 0, a visible width
    // of 800 and a button 100 wide, the right button sits at 735 and the left one at 65.
    float x =
        atRight ? origin.x + visible.width - size.width / 2 - 15 : origin.x + size.width / 2 + 15;
    button->setPosition(x, origin.y + visible.height - 15 - size.height / 2);
    addChild(button, BUTTON_Z);
    return button;
}

void NpcTalking::initSkipAndBack() {
    // The activity below gets no touch while the dialogue is up.
    setTouchSwallowsTouches(true);
    setClickAble(true);
    noClickMoveEffect();
    skipButton = makeButton(SKIP_BUTTON, true, &NpcTalking::skipTalking);
    homeButton = makeButton(HOME_BUTTON, false, &NpcTalking::backToMainScene);
}

// Both models are required, because the later steps use them without null tests. They stay
// transparent until the scene transition has finished.
bool NpcTalking::initModel() {
    posyModel = Model::create(layout->getSubNode("posy"), "posy", true);
    guestModel = Model::create(layout->getSubNode("guest"), row()->guestModel, true);
    if (!posyModel || !guestModel) {
        return false;
    }
    for (Model* model : {posyModel, guestModel}) {
        model->setOpacity(0);
        KXSkeletonAnimation* skeleton = model->skeleton;
        skeleton->setCompleteListener([this, skeleton](int track, int loopCount) {
            onSkeletonCompleted(track, loopCount, skeleton);
        });
    }
    return true;
}

// Font and box are doubled here, and initSpeakFonts shows the label at scale 0.5. A placed label
// 300 wide with font size 24 is laid out 600 wide at size 48 and appears 300 wide again.
pl::Label* NpcTalking::speechLabel(pl::Label* placed, int fontSize) {
    float width = placed->getContentSize().width * 2;
    float height = placed->getContentSize().height * 2;
    pl::Label* label = placed;
    if (ConfigLanguageSetting::instance()->getCurLanguage() == CHINESE) {
        label = pl::Label::createWithTTF(pl::TTFConfig{CHINESE_FONT, float(fontSize * 2), 0}, "",
                                         placed->getHorizontalAlignment(), int(width));
        if (!label) {
            return placed;
        }
        // Alignment, colour and opacity are copied before replaceSubNode, since the placed label
        // leaves the layout there.
        label->setVerticalAlignment(placed->getVerticalAlignment());
        label->setTextColor(placed->getTextColor());
        label->setOpacity(placed->getOpacity());
        layout->replaceSubNode("talk_lbl", label, true);
    } else {
        label->setTTFConfig(pl::TTFConfig{LATIN_FONT, float(fontSize * 2), 0});
        label->setLineBreakWithoutSpace(false);
    }
    label->setMaxLineWidth(width);
    label->setDimensions(width, height);
    label->enableOutline(OUTLINE, OUTLINE_WIDTH);
    return label;
}

void NpcTalking::initSpeakFonts() {
    posyNamePlate = layout->getSubSprite("nameorvane");
    guestNamePlate = layout->getSubSprite("nameguest");
    // Both plates are put in their hidden place at once, without animation, so that the first
    // showing can slide them up from there.
    setNameIsVisible(true, false, false);
    setNameIsVisible(false, false, false);
    const ModelConfig* guest = ConfigDataTemplate<ModelConfig>::Tem(row()->guestModel);
    if (KXSprite* portrait = layout->getSubSprite("name2"); portrait && guest) {
        portrait->loadSpriteTexture(guest->portraitFile.c_str(), false, true);
    }
    // Without this label talkLabel stays null; resetTalk and runFadeAction both allow for that,
    // and the dialogue runs without text.
    if (pl::Label* placed = layout->getSubLabel("talk_lbl")) {
        talkLabel = speechLabel(placed, row()->fontSize);
        talkLabel->setScale(0.5f);
        talkLabel->setOpacity(0);
        resetTalk(true);
    }
}

// The picture is optional: when either texture can't be made, the dialogue goes on without a
// blurred background.
void NpcTalking::initShaderBlur(pl::Node* sceneLayout) {
    sceneTexture = BlurredPicture::drawThroughBlur(sceneLayout);
    if (!sceneTexture) {
        CORE_LOG(pl::LOG_WARN, "no blurred picture of the activity");
        return;
    }
    const pl::Size& size = sceneLayout->getContentSize();
    blurTexture = pl::RenderTexture::create(int(size.width), int(size.height));
    if (!blurTexture) {
        return;
    }
    pl::Size window = pl::Director::getInstance().getWinSize();
    blurTexture->setPosition(window.width / 2, window.height / 2);
    // The texture has the layout's unscaled size, so it needs the same scale to cover the same
    // area: 1000 wide at scale 0.8 covers 800.
    blurTexture->setScale(sceneLayout->getScaleX(), sceneLayout->getScaleY());
    addChild(blurTexture, BLUR_Z);
    BlurredPicture::drawInto(blurTexture, sceneTexture);
}

// --- The two lines

Model* NpcTalking::speaker(bool isMascot) const {
    return isMascot ? posyModel : guestModel;
}

KXSprite* NpcTalking::plateOf(bool isMascot) const {
    return isMascot ? posyNamePlate : guestNamePlate;
}

void NpcTalking::resetTalk(bool first) {
    if (!talkLabel) {
        return;
    }
    const AnimeTemplate* dialogue = row();
    // Equal flags mean the mascot. With mascotFirst false, the first line is the guest's (true
    // against false) and the second is the mascot's (false against false).
    bool mascot = first == dialogue->mascotFirst;
    talkLabel->setString(mascot ? dialogue->mascotText : dialogue->guestText);
}

void NpcTalking::setNameIsVisible(bool isMascot, bool visible, bool animated) {
    KXSprite* plate = plateOf(isMascot);
    if (!plate) {
        return;
    }
    // Measured from the saved position, not the current one, so repeated or interrupted moves
    // don't add up.
    pl::Vec2 target = plate->getSavedPosition() - pl::Vec2(0, visible ? 0 : PLATE_DROP);
    std::uint8_t opacity = visible ? 255 : 0;
    // A slide or fade still running would pull the plate away from the new target.
    plate->stopAllActions();
    if (!animated) {
        plate->setPosition(target);
        plate->setOpacity(opacity);
        return;
    }
    // Two separate actions, so the plate moves and fades during the same 0.3 seconds.
    plate->runAction(pl::EaseBackOut::create(pl::MoveTo::create(0.3f, target)));
    plate->runAction(pl::FadeTo::create(0.3f, opacity));
}

// The opacity must lie between 0 and 255 because it is narrowed to one byte.
void NpcTalking::runFadeAction(pl::Node* node, int opacity, float delay) {
    if (!node) {
        return;
    }
    // A new fade replaces one that is still waiting or running on this node, along with its
    // enabling step.
    node->stopAllActionsByTag(TAG_TALK);
    auto* fade = pl::Sequence::create(pl::DelayTime::create(delay),
                                      pl::FadeTo::create(0.3f, std::uint8_t(opacity)),
                                      pl::CallFunc::create([node, opacity] {
                                          // Runs after the fade, so a button takes no clicks while
                                          // it is still appearing. Nodes that convert to no KXBase
                                          // are only faded.
                                          KXBase* base = KXBase::convertToKXBase(node);
                                          if (base && opacity > 200) {
                                              base->setEnabled(true, false);
                                          }
                                      }));
    fade->setTag(TAG_TALK);
    node->runAction(fade);
}

void NpcTalking::onEnterTransitionDidFinish() {
    KXLayer::onEnterTransitionDidFinish();
    posyModel->runAction(pl::FadeIn::create(0.2f));
    guestModel->runAction(pl::FadeIn::create(0.2f));
    runFadeAction(talkLabel, 255, 0.7f);
    runFadeAction(skipButton, 255, 0.7f);
    runFadeAction(homeButton, 255, 0.7f);
    bool mascotFirst = row()->mascotFirst;
    // The plate comes at 0.7 seconds and speech starts at 1.2. The buttons work from 1.0, so a
    // skip can come before the first word; this sequence runs on the layer itself, and
    // stopAllActions in skipTalking then cancels it.
    runAction(pl::Sequence::create(
        pl::DelayTime::create(0.7f),
        pl::CallFunc::create([this, mascotFirst] { setNameIsVisible(mascotFirst, true, true); }),
        pl::DelayTime::create(0.5f),
        pl::CallFunc::create([this, mascotFirst] { startSpeak(mascotFirst, 0); })));
}

// Plays one speaker's line after the delay. The row's seconds, not the length of the sound, decide
// when the line is over.
void NpcTalking::startSpeak(bool isMascot, float delay) {
    if (ended) {
        return;
    }
    const AnimeTemplate* dialogue = row();
    std::string animation = isMascot ? dialogue->mascotAnimation : dialogue->guestAnimation;
    std::string voice = isMascot ? dialogue->mascotVoice : dialogue->guestVoice;
    float seconds = isMascot ? dialogue->mascotSeconds : dialogue->guestSeconds;
    bool first = isMascot == dialogue->mascotFirst;
    KXSkeletonAnimation* skeleton = speaker(isMascot)->skeleton;
    float talk = SkeletonDuration::of(skeleton, "aniTalk");
    // Whole talk loops that fit into the line, at least one: 5 seconds with a 2 second loop give
    // 2, and 1 second gives 1. An animation without a duration also gives 1, which avoids dividing
    // by zero. Both speakers share the field, so each line sets it anew.
    talkLoops = talk > 0 && seconds / talk > 1 ? int(seconds / talk) : 1;
    skeleton->stopAllActionsByTag(TAG_TALK);
    auto* line = pl::Sequence::create(
        pl::DelayTime::create(delay), pl::CallFunc::create([skeleton, animation, voice] {
            // Track 0 plays the gesture once and then idles, the idle being delayed by the
            // gesture's length. Track 1 loops the talking on top until onSkeletonCompleted stops
            // it.
            skeleton->playAnimation(animation.c_str(), false, 0);
            skeleton->addAnimation("aniIdle", true, 0,
                                   SkeletonDuration::of(skeleton, animation.c_str()));
            skeleton->playAnimation("aniTalk", true, 1);
            Common::sound.play(voice);
        }),
        pl::DelayTime::create(seconds), pl::CallFunc::create([this, first, isMascot] {
            if (first) {
                handOver(isMascot);
            } else {
                skipTalking(nullptr, nullptr);
            }
        }));
    line->setTag(TAG_TALK);
    skeleton->runAction(line);
}

// The first speaker's text and plate go, the second's come, and the second speaks.
void NpcTalking::handOver(bool fromMascot) {
    runFadeAction(talkLabel, 0, 0);
    setNameIsVisible(fromMascot, false, true);
    KXSkeletonAnimation* skeleton = speaker(fromMascot)->skeleton;
    // The 0.4 seconds outlast the 0.3 second fade, so the text changes while it is invisible. With
    // the 0.5 second delay below, the second line begins 0.9 seconds after the first has ended.
    // The sequence runs on the first speaker's skeleton, where skipTalking can stop it.
    auto* next =
        pl::Sequence::create(pl::DelayTime::create(0.4f), pl::CallFunc::create([this, fromMascot] {
                                 resetTalk(false);
                                 runFadeAction(talkLabel, 255, 0);
                                 setNameIsVisible(!fromMascot, true, true);
                                 startSpeak(!fromMascot, 0.5f);
                             }));
    next->setTag(TAG_TALK);
    skeleton->runAction(next);
}

void NpcTalking::onSkeletonCompleted(int track, int loopCount, KXSkeletonAnimation* skeleton) {
    // Only the talking track counts; gesture and idle completions on track 0 are ignored. The
    // mouth stops at the end of a full loop instead of in the middle of one.
    if (track == 1 && loopCount >= talkLoops && skeleton) {
        skeleton->stopAnimation(1);
    }
}

// --- Endings

void NpcTalking::skipTalking(pl::Node* node, KXTouchEvent* event) {
    if (ended) {
        return;
    }
    if (node && event) {
        Common::sound.play("Common:button");
    }
    // Set before anything is stopped, so a second tap or the end of the last line returns at the
    // top and startSpeak begins no new line.
    ended = true;
    setEnabled(false, true);
    runFadeAction(skipButton, 0, 0);
    runFadeAction(homeButton, 0, 0);
    // The pending line or handover lives on one of these skeletons and would otherwise go on
    // during the fade.
    posyModel->skeleton->stopAllActions();
    guestModel->skeleton->stopAllActions();
    const AnimeTemplate* dialogue = row();
    Common::sound.stop(dialogue->mascotVoice);
    Common::sound.stop(dialogue->guestVoice);
    // Must come before the closing sequence is started, or it would stop that as well.
    stopAllActions();
    // The callback runs while the overlay is hidden but still in the scene; the overlay removes
    // itself only afterwards, so its members are still there for the call. An empty callback is
    // skipped.
    runAction(pl::Sequence::create(pl::FadeOut::create(0.1f), pl::Hide::create(),
                                   pl::DelayTime::create(0.5f), pl::CallFunc::create([this] {
                                       if (endCallback) {
                                           endCallback();
                                       }
                                   }),
                                   pl::RemoveSelf::create()));
}

void NpcTalking::backToMainScene(pl::Node*, KXTouchEvent*) {
    // Disabled before the scene change starts, so that further taps don't ask for it again.
    setEnabled(false, true);
    Common::sound.play("Common:button");
    Loading::gotoScene(GameNumber(14), nullptr);
}

void NpcTalking::onExit() {
    // Done on leaving by either way, skip or home, so the next visit gets the other dialogue:
    // after "P003_1" comes "P003_2".
    setNextTalkIndex(convertGameNoToString(gameNumber));
    KXLayer::onExit();
}
