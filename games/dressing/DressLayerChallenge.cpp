// The challenge of the dress-up frame: the theme hint and bubble, the end by the next button,
// the score, the judge under the spotlight and the stars.
#include "games/dressing/DressLayer.h"

#include "core/components/Model.h"
#include "core/components/ScrollDoubleLayer.h"
#include "core/components/StarBar.h"
#include "core/flow/Common.h"
#include "core/helpers/HVActionHelper.h"
#include "core/helpers/HVUtils.h"
#include "core/helpers/SkeletonDuration.h"
#include "framework/layout/KXLayerJson.h"
#include "framework/nodes/KXSprite.h"
#include "framework/skeleton/KXSkeletonAnimation.h"
#include "framework/utils/KXUtils.h"
#include "framework/widgets/KXButton.h"
#include "games/GamesLog.h"
#include "platform/engine/Actions.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Renderer.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture2D.h"
#include "tables/ConfigDataTemplate.h"
#include "tables/ScrollItemsConfig.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

const char* const BUBBLE_SKELETON = "game/skeleton/common/air/air";
const int EFFECT_Z = 200;
// The possible judges. createJudge leaves out the key of the character being dressed, so nobody
// judges themselves. The keys must differ from one another and number at least two, or the choice
// could be empty.
const char* const JUDGES[] = {"posy",     "wren",     "fguest_a", "fguest_b",
                              "fguest_c", "mguest_a", "mguest_b"};

// One row of the remark table: animations and voices for grades 1, 2 and 3.
struct Remark {
    // Slot 0 is grade 1 and slot 2 is grade 3; gradeSlot makes the conversion.
    const char* animations[3];
    const char* voices[3];
};

const Remark MASCOT_JUDGE = {{"aniShake", "aniNod", "aniWow"},
                             {"Common:037", "Common:036", "Common:035"}};
const Remark PRINCE_JUDGE = {{"aniSad", "aniShake", "aniShock"},
                             {"Common:046", "Common:045", "Common:044"}};
const Remark WREN_JUDGE = {{"aniSad", "aniSalute", "aniSmile"},
                           {"Common:043", "Common:042", "Common:041"}};
const Remark GUEST_JUDGE = {{"aniSad", "aniSalute", "aniSmile"},
                            {"Common:040", "Common:039", "Common:038"}};
const char* const MASCOT_REMARKS[] = {"aniShake", "aniHair", "aniWow"};
const char* const GUEST_REMARKS[] = {"aniSad", "aniSalute", "aniSmile"};

// These three voice lists are indexed by themeIndex and so must keep the order of THEMES, although
// the voice numbers do not rise with it: theme 1, "black", is "P001:007" here.
const char* const MASCOT_THEME_VOICES[] = {"P001:004", "P001:007", "P001:006", "P001:005"};
const char* const WREN_THEME_VOICES[] = {"P002:007", "P002:010", "P002:009", "P002:008"};
const char* const GUEST_THEME_VOICES[] = {"P002:001", "P002:004", "P002:003", "P002:002"};

// Turns a grade into an array index and clamps it, so a grade outside 1 to 3 still reads a valid
// row: 0 gives slot 0, 2 gives slot 1, 5 gives slot 2.
std::size_t gradeSlot(int grade) {
    return std::size_t(grade < 1 ? 0 : grade > 3 ? 2 : grade - 1);
}

pl::Vec2 worldOf(pl::Node* node, const pl::Vec2& local) {
    return node->convertToWorldSpace(local);
}

} // namespace

// --- Theme hint and bubble

void DressLayer::initTip() {
    // The icon is made once and takes its place from the star bar, so without a bar there is no
    // icon. The other methods therefore test hintIcon for null.
    if (hintIcon || !starBar) {
        return;
    }
    hintIcon = KXSprite::create("game/03_minigame/p001/ui/hint.png", true);
    if (!hintIcon) {
        return;
    }
    // The bar's saved position is used instead of its current one, because the bar may be off
    // screen or still moving. It is in the bar's parent's space, hence the way through world space
    // into this layer.
    pl::Vec2 barHome = worldOf(starBar->getParent(), starBar->getSavedPosition());
    hintIcon->setPosition(convertToNodeSpace(barHome) +
                          pl::Vec2(starBar->getContentSize().width + 40, 0));
    addChild(hintIcon, 1);
    hintIcon->saveCurrentProperties();
    hintIcon->noClickMoveEffect();
    hintIcon->setOnClick([this](pl::Node* node, KXTouchEvent* event) { tipClicked(node, event); });
    hintIcon->setOpacity(0);
    hintIcon->runAction(pl::FadeIn::create(0.3f));
    HVActionHelper::playBreathAction(hintIcon, false);
}

// Needs dressModel in the guests' scene, where the line depends on who is dressed at the moment of
// the call: for theme 2 "wren" says "P002:009" and the other guests say "P002:003".
std::string DressLayer::themeVoice() const {
    if (isMascotGame()) {
        return MASCOT_THEME_VOICES[themeIndex];
    }
    return dressModel->modelKey == "wren" ? WREN_THEME_VOICES[themeIndex]
                                          : GUEST_THEME_VOICES[themeIndex];
}

// Runs at the first opening only; later openings reuse the bubble. Its place and its picture are
// therefore fixed by the character and the theme of that moment, and themeIndex has to be chosen
// before.
bool DressLayer::createIdeaBubble() {
    ideaBubble = KXSkeletonAnimation::createWithFile(BUBBLE_SKELETON, 1.0f);
    if (!ideaBubble) {
        return false;
    }
    ideaBubble->setScale(1.2f);
    ideaBubble->setPosition(convertToNodeSpace(worldOf(dressModel->skeleton, {-141, 514})));
    addChild(ideaBubble, 1);
    ideaBubble->saveCurrentProperties();
    char file[96];
    std::snprintf(file, sizeof(file), "game/03_minigame/%s/%s.png",
                  isMascotGame() ? "p001" : "p002", THEMES[themeIndex]);
    themePicture = KXSprite::create(file, true);
    if (themePicture) {
        // A child inherits its parent's scale, so the bubble's 1.2 is divided out: 0.55 / 1.2 is
        // about 0.46, and the picture shows at 0.55 in this layer.
        themePicture->setScale(0.55f / ideaBubble->getScale());
        themePicture->setPosition(-76, 73);
        themePicture->setOpacity(0);
        themePicture->setName("idea_sprite");
        ideaBubble->addChild(themePicture);
        // Breathing scales about the saved scale.
        themePicture->saveCurrentProperties();
        HVActionHelper::playBreathAction(themePicture, true);
    }
    return true;
}

void DressLayer::bounceHintIcon() {
    // The endless breathing must stop first, since it and the bounce both drive the icon's scale.
    // It starts again after 0.6 s.
    hintIcon->stopAllActions();
    Common::sound.play("Common:button");
    HVActionHelper::playBounceAction(hintIcon, 1, false);
    KXSprite* icon = hintIcon;
    HVUtils::delayExecuteWithNode(icon, 0.6f,
                                  [icon] { HVActionHelper::playBreathAction(icon, false); });
}

void DressLayer::tipClicked(pl::Node* node, KXTouchEvent*) {
    if (!ideaBubble && !createIdeaBubble()) {
        return;
    }
    if (ideaBubble->getActionByTag(TAG_THEME_BUBBLE)) {
        return;
    }
    if (node && node == hintIcon) {
        bounceHintIcon();
    }
    // The bubble is reused, so the pose and the picture's opacity left by the previous opening are
    // reset before it plays again.
    ideaBubble->setToSetupPose();
    if (themePicture) {
        themePicture->setOpacity(0);
    }
    Common::sound.play("Common:031");
    ideaBubble->playAnimation("aniStart", false, 0);
    float opening = SkeletonDuration::of(ideaBubble, "aniStart");
    // The idle loop is queued with the opening's length as its delay, so that it takes over when
    // "aniStart" is done.
    ideaBubble->addAnimation("aniIdle", true, 0, opening);
    KXSkeletonAnimation* bubble = ideaBubble;
    KXSprite* picture = themePicture;
    // The voice is picked now and captured by value, so changing the guest while the bubble opens
    // does not change the line.
    std::string voice = themeVoice();
    auto* sequence =
        pl::Sequence::create(pl::DelayTime::create(opening), pl::CallFunc::create([picture, voice] {
                                 if (picture) {
                                     picture->runAction(pl::FadeIn::create(0.2f));
                                 }
                                 HVUtils::playVoice(voice, 0.3f, 0);
                             }),
                             pl::DelayTime::create(5), pl::CallFunc::create([bubble, picture] {
                                 bubble->playAnimation("aniEnd", false, 0);
                                 if (picture) {
                                     picture->runAction(pl::FadeOut::create(0.2f));
                                 }
                             }),
                             pl::DelayTime::create(0.5f));
    // Without this tag the check at the top finds nothing, and a second tap would start an
    // overlapping sequence on the same bubble.
    sequence->setTag(TAG_THEME_BUBBLE);
    ideaBubble->runAction(sequence);
}

// --- End of a challenge

void DressLayer::nextButtonClicked(pl::Node*, KXTouchEvent*) {
    // A second press must not start a second scoring, which would bring in another judge and
    // another star dialog.
    if (challengeEnded) {
        return;
    }
    Common::sound.play("Common:button");
    challengeEnded = true;
    if (hintIcon) {
        hintIcon->setEnabled(false, true);
        hintIcon->runAction(pl::FadeOut::create(0.15f));
    }
    hideCommonButton(nextButton, 0, false);
    if (scrollMenu) {
        scrollMenu->setEnabled(false, true);
        scrollMenu->hide(true, true, 0);
    }
    // This is the character's own bubble, not the theme bubble that this class keeps under the
    // same name.
    if (dressModel->ideaBubble) {
        dressModel->ideaBubble->setVisible(false);
    }
    HVUtils::playParticle("yellowstar.plist", this, EFFECT_Z);
    Common::sound.play("Common:015");
    // Automatic animations and touches go off before the scoring, so that neither interrupts the
    // remark animation the character plays later in the judge sequence.
    dressModel->setAutoAnimationEnable(false, 0, 13);
    dressModel->setEnabled(false, true);
    HVUtils::delayExecuteWithNode(this, 1.5f, [this] { caculateScore(); });
}

// The middle grade covers just the scores 2 and 3: 1 gives grade 1, 3 gives grade 2 and 4 gives
// grade 3. Zero and negative sums also give grade 1.
int DressLayer::gradeOfScore(int score) {
    if (score > 3) {
        return 3;
    }
    return score < 2 ? 1 : 2;
}

// An outfit file from the device may name an item the table no longer has: it scores nothing.
int DressLayer::themeScore() const {
    int sum = 0;
    for (const auto& entry : dressModel->outfit) {
        int index = entry.second.asInt();
        // Zero and negative indices name no scored item, so they are passed over without a table
        // lookup or a warning.
        if (index <= 0) {
            continue;
        }
        // A row's key is the category, an underscore and the index, so an entry "hat" with index 3
        // would read the row "hat_3".
        const ScrollItemsConfig* row =
            ConfigDataTemplate<ScrollItemsConfig>::Tem(entry.first + "_" + std::to_string(index));
        if (!row) {
            GAMES_LOG(pl::LOG_WARN, "no item row for %s %d: it scores nothing", entry.first.c_str(),
                      index);
            continue;
        }
        // The score columns of a row follow the order of THEMES. Items scoring 1, 1 and 2 for the
        // theme sum to 4, which gradeOfScore turns into grade 3.
        sum += row->themeScores[std::size_t(themeIndex)];
    }
    return sum;
}

void DressLayer::caculateScore() {
    int grade = gradeOfScore(themeScore());
    setGradeParticleIsVisible(true, grade);
    setModelIdleParticleIsVisible(true);
    HVUtils::delayExecuteWithNode(this, 0.5f, [] { Common::sound.play("Common:033"); });
    Model* judge = createJudge(grade);
    addSpotlight();
    // The judge sequence opens the star dialog at its end. When no judge could be made the dialog
    // opens directly, so the challenge still finishes.
    if (judge) {
        runJudgeSequence(judge, grade);
    } else {
        showStarDialog(grade, 0);
    }
}

// Picks a random judge other than the dressed character and prepares the face in its thought
// bubble. The judge is placed under the layout's "npc" node; null means its model could not be
// made.
Model* DressLayer::createJudge(int grade) {
    std::vector<const char*> candidates;
    for (const char* key : JUDGES) {
        if (dressModel->modelKey != key) {
            candidates.push_back(key);
        }
    }
    const char* key = candidates[std::size_t(KXUtils::randomInt(int(candidates.size())))];
    Model* judge = Model::create(sceneLayout->getSubNode("npc"), key, true);
    if (!judge) {
        return nullptr;
    }
    if (KXSkeletonAnimation* bubble = judge->getIdealBubble()) {
        bubble->setScale(1);
        bubble->setPosition(-141, 580);
        bubble->saveCurrentProperties();
    }
    judge->ideaBubbleFiller = [grade](KXSkeletonAnimation* bubble) {
        // The filler may meet a bubble that already has its face; the check keeps a second one
        // from being stacked on it. Grade 2 shows "face002.png".
        if (!bubble->getChildren().empty()) {
            return;
        }
        char file[64];
        std::snprintf(file, sizeof(file), "game/03_minigame/p001/ui/face%03i.png", grade);
        if (KXSprite* face = KXSprite::create(file, true)) {
            face->setPosition(-76, 73);
            face->setScale(0.6f * bubble->getScale());
            bubble->addChild(face);
            // Breathing scales about the saved scale.
            face->saveCurrentProperties();
        }
    };
    // runJudgeSequence reads this saved position as the place where the judge ends up, so it must
    // be saved before the judge is moved away.
    judge->saveCurrentProperties();
    return judge;
}

// The spotlight: the layout darkened everywhere but in the mask's opaque area.
void DressLayer::addSpotlight() {
    pl::Sprite* mask = dynamic_cast<pl::Sprite*>(sceneLayout->getSubNode("light_mask"));
    const pl::Size& size = sceneLayout->getContentSize();
    // Without a mask or a ready render system the darkening is left out, but the light below still
    // fades in.
    pl::RenderTexture* dark = mask && pl::RenderSystem::isReady()
                                  ? pl::RenderTexture::create(int(size.width), int(size.height))
                                  : nullptr;
    if (dark) {
        dark->setPosition(size.width / 2, size.height / 2);
        sceneLayout->addChild(dark, mask->getLocalZOrder());
        pl::BlendFunc blend = mask->getBlendFunc();
        // This blend adds no colour and multiplies what is in the texture by one minus the mask's
        // alpha. Over the 0.65 black, alpha 1 leaves 0 (a clear hole), alpha 0.5 leaves 0.325 and
        // alpha 0 keeps 0.65.
        mask->setBlendFunc(pl::BlendFunc{GL_ZERO, GL_ONE_MINUS_SRC_ALPHA});
        mask->setVisible(true);
        pl::Renderer* renderer = pl::RenderSystem::getRenderer();
        dark->beginWithClear(0, 0, 0, 0.65f);
        renderer->visitAsRoot(mask);
        dark->end();
        // Visiting only queues draw commands. They have to be executed here, before the mask is
        // hidden and gets its own blend back.
        renderer->render();
        mask->setVisible(false);
        mask->setBlendFunc(blend);
        dark->getSprite()->setOpacity(0);
        // A render texture shows its picture through an inner sprite, so the fade is aimed at that
        // sprite while the texture node runs the action.
        dark->runAction(pl::TargetedAction::create(dark->getSprite(), pl::FadeIn::create(0.5f)));
    }
    if (pl::Node* light = sceneLayout->getSubNode("light")) {
        light->runAction(pl::FadeIn::create(0.3f));
    }
}

// Counted from the call, the judge starts to rise at 1 s, arrives at 1.5 s and remarks at 2 s; the
// dressed character reacts at 3.5 s, the judge fades at 8.5 s and the stars open at 8.7 s. The
// sequence runs on the judge, so removing the judge early would also lose the star dialog.
void DressLayer::runJudgeSequence(Model* judge, int grade) {
    pl::Vec2 home = judge->getSavedPosition();
    judge->setPosition(home - pl::Vec2(0, 600));
    Model* actor = dressModel;
    judge->runAction(pl::Sequence::create(
        pl::DelayTime::create(1), pl::EaseIn::create(pl::MoveTo::create(0.5f, home), 1),
        pl::DelayTime::create(0.5f), pl::CallFunc::create([this, judge, grade] {
            judge->startPopIdeaBubble(0, true);
            playNPCRemarkAnimation(judge, grade);
        }),
        pl::DelayTime::create(1.5f),
        pl::CallFunc::create([this, actor, grade] { playActorRemarkAnimation(actor, grade); }),
        pl::DelayTime::create(5),
        pl::CallFunc::create([judge] { judge->runActionFadeOut(0.2f, 0, false, 1, false); }),
        pl::DelayTime::create(0.2f), pl::CallFunc::create([this, grade] {
            showStarDialog(grade, 0);
            if (cameraButton) {
                cameraButton->setEnabled(true, true);
            }
        })));
}

// The guest row is the default and serves the "fguest" keys; the tests replace it for the others.
// A judge "mguest_a" with grade 3 plays "aniShock" and says "Common:044".
void DressLayer::playNPCRemarkAnimation(Model* judge, int grade) {
    const Remark* remark = &GUEST_JUDGE;
    if (judge->modelKey == "posy") {
        remark = &MASCOT_JUDGE;
    } else if (KXUtils::startWith(judge->modelKey, "mguest")) {
        remark = &PRINCE_JUDGE;
    } else if (judge->modelKey == "wren") {
        remark = &WREN_JUDGE;
    }
    std::size_t slot = gradeSlot(grade);
    judge->playSpecialAnimation(remark->animations[slot], true);
    HVUtils::playVoice(remark->voices[slot], 0, 0);
}

// The dressed character answers with an animation alone; the spoken remark is the judge's.
void DressLayer::playActorRemarkAnimation(Model* model, int grade) {
    const char* const* remarks = model->modelKey == "posy" ? MASCOT_REMARKS : GUEST_REMARKS;
    model->playSpecialAnimation(remarks[gradeSlot(grade)], true);
}

// --- Grade and idle particles

void DressLayer::setGradeParticleIsVisible(bool visible, int grade) {
    for (int i = 1; i <= 3; ++i) {
        char name[16];
        std::snprintf(name, sizeof(name), "particle%03i", i);
        pl::Node* layer = sceneLayout->getSubLayer(name);
        // Grade 0 matches every layer, which lets one call hide all three; a grade from 1 to 3
        // touches only its own. A layer absent from the layout is skipped.
        if (layer && (grade == 0 || grade == i)) {
            layer->setVisible(visible);
            HVUtils::setIsParticlesInNodeVisible(layer, visible);
        }
    }
}

void DressLayer::setModelIdleParticleIsVisible(bool visible) {
    pl::ParticleSystem* particle = sceneLayout->getSubParticle("particleidle");
    if (!particle) {
        return;
    }
    particle->setVisible(visible);
    if (!visible) {
        particle->stopSystem();
        return;
    }
    // The system is restarted because hiding stops it. It is then centred on the character through
    // world space, as the two may have different parents; it does not follow later moves.
    particle->resetSystem();
    if (dressModel && particle->getParent()) {
        const pl::Size& size = dressModel->getContentSize();
        particle->setPosition(particle->getParent()->convertToNodeSpace(
            dressModel->convertToWorldSpace(pl::Vec2(size.width / 2, size.height / 2))));
    }
}
