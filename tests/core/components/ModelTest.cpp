/*
 * Covers a single character's place in the scene, its animations, its reactions to touch and its
 * idea bubble. Animation track 0 holds a looping aniIdle, and one-shots from taps, idle time or
 * playSpecialAnimation interrupt it and fall back to it when they end; a one-shot already playing
 * turns away taps and unforced requests. Enabling tap reactions takes effect at least a frame
 * later, so the tests step between switching them on and tapping. The playing helper reads the
 * track, while run and step move time forward.
 */
#include "core/components/Model.h"

#include "framework/nodes/KXSprite.h"
#include "framework/skeleton/KXSkeletonAnimation.h"
#include "platform/engine/Scene.h"
#include "platform/render/ParticleSystem.h"
#include "tests/core/CorePackFixture.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Characters of the pack standing in the running scene with their feet at (400, 20).
class ModelTest : public CorePackFixture {
protected:
    // The fixed seed makes picks drawn from this generator repeat from run to run. Seeding comes
    // after the base set-up, so numbers drawn there do not shift the sequence.
    void SetUp() override {
        CorePackFixture::SetUp();
        ::srand48(11);
    }

    // Saved outfits are not loaded here, so a character looks the same whatever the writable
    // folder holds.
    Model* character(const char* key) {
        Model* model = Model::create(nullptr, key, false);
        EXPECT_NE(model, nullptr) << key;
        if (model) {
            model->setPosition(400, 20);
            scene()->addChild(model);
        }
        return model;
    }

    static std::string playing(Model* model) { return model->skeleton->getPlayingAnimationName(0); }

    // A tap in the middle of the character.
    void tap(Model* model) {
        // The point comes from the content size in the model's own space, so it follows the
        // model's position and scale. Down and up are sent without a frame between them, and the
        // one step afterwards lets the reaction start.
        pl::Vec2 middle = model->convertToWorldSpace(
            {model->getContentSize().width / 2, model->getContentSize().height / 2});
        touchDown(1, middle);
        touchUp(1, middle);
        step(1);
    }
};

struct GroupCase {
    const char* key;
    bool animal;
    pl::Size size;
};

TEST_F(ModelTest, CharacterOfEachGroupStandsOnItsFeetPlayingItsIdle) {
    const GroupCase cases[] = {{"posy", false, {180, 730}},
                               {"fguest_b", false, {180, 730}},
                               {"wren", false, {180, 790}},
                               {"pug", true, {125, 168}}};
    for (const GroupCase& c : cases) {
        Model* model = character(c.key);
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(model->isAnimal(), c.animal) << c.key;
        EXPECT_EQ(model->getContentSize().width, c.size.width) << c.key;
        EXPECT_EQ(model->getContentSize().height, c.size.height) << c.key;
        EXPECT_EQ(model->skeleton->getParent(), model);
        // The feet are the middle of the bottom edge: the pug's box is 125 wide, which puts its
        // skeleton at x 62.5, and converting that point to world space has to give the (400, 20)
        // the model was placed at.
        EXPECT_FLOAT_EQ(model->skeleton->getPositionX(), c.size.width / 2) << c.key;
        EXPECT_FLOAT_EQ(model->skeleton->getPositionY(), 0) << c.key;
        pl::Vec2 feet = model->convertToWorldSpace(model->skeleton->getPosition());
        EXPECT_FLOAT_EQ(feet.x, 400) << c.key;
        EXPECT_FLOAT_EQ(feet.y, 20) << c.key;
        EXPECT_EQ(playing(model), "aniIdle") << c.key;
        EXPECT_FALSE(model->autoAnimationEnabled || model->clickAnimationEnabled) << c.key;
        model->removeFromParent();
    }
}

TEST_F(ModelTest, CharacterOnAPlaceholderStandsJustBehindIt) {
    pl::Node* holder = pl::Node::create();
    holder->setPosition(700, 90);
    holder->setScale(0.8f, 0.6f);
    holder->setRotation(12);
    // The holder needs its parent before the model is created, because the model joins that parent
    // and not the holder itself. Its order is one less than the holder's, so 5 gives 4.
    scene()->addChild(holder, 5);
    Model* model = Model::create(holder, "fguest_c", false);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->getParent(), scene());
    EXPECT_EQ(model->getLocalZOrder(), 4);
    EXPECT_EQ(model->getPosition(), holder->getPosition());
    EXPECT_FLOAT_EQ(model->getScaleX(), 0.8f);
    EXPECT_FLOAT_EQ(model->getScaleY(), 0.6f);
    EXPECT_FLOAT_EQ(model->getRotation(), 12);
    EXPECT_EQ(model->getSavedPosition(), holder->getPosition()) << "its home";
}

TEST_F(ModelTest, KeyWithoutCharacterRowMakesNoModel) {
    expectLog("init: no character row for nobody");
    EXPECT_EQ(Model::create(nullptr, "nobody", false), nullptr);
}

TEST_F(ModelTest, FirstIdleLoopAfterEnablingStartsAnIdleTimeAnimation) {
    Model* model = character("posy");
    model->setAutoAnimationFromConfig();
    model->autoVoiceKey = "Home:001";
    model->setAutoAnimationEnable(true, 0, 13);
    run(1.7f);
    std::string chosen = playing(model);
    const auto& names = model->autoAnimationNames;
    // The name is picked from the configured list, so any member of it is accepted.
    EXPECT_NE(std::find(names.begin(), names.end(), chosen), names.end()) << chosen;
    EXPECT_GE(lastEffectOf("Home:001"), 1) << "the idle-time voice";
    run(1.1f);
    EXPECT_EQ(playing(model), "aniIdle") << "back to idle after it";
    EXPECT_GT(model->lastAnimationEndTime, 0);
}

TEST_F(ModelTest, IdleTimeAnimationsWaitTheIntervalAfterTheLastOneShot) {
    Model* model = character("pug");
    model->setAutoAnimationNames({"aniHappy"});
    model->setAutoAnimationEnable(true, 0, 5);
    // The first look, at 1.25 s, falls inside the first one-shot; the second, at 2 s, falls after
    // its end.
    run(1.25f);
    ASSERT_EQ(playing(model), "aniHappy");
    run(0.75f);
    ASSERT_EQ(playing(model), "aniIdle");
    std::int64_t ended = model->lastAnimationEndTime;
    run(4.7f);
    EXPECT_EQ(playing(model), "aniIdle") << "less than 5 s after the one-shot ended";
    // This brings the total to 8 s, which leaves time for the 5 s wait and for the idle loop then
    // playing to finish.
    run(1.3f);
    EXPECT_EQ(playing(model), "aniHappy");
    EXPECT_GT(model->lastAnimationEndTime, 0);
    EXPECT_EQ(model->lastAnimationEndTime, ended) << "noted when a one-shot ends, not starts";
}

TEST_F(ModelTest, DisablingWinsOverAnEnableStillOnItsWay) {
    Model* model = character("pug");
    model->setAutoAnimationNames({"aniHappy"});
    // The enable is due after 2 s and the disable at once. Running 3 s goes past the moment the
    // enable would have struck, so a switch that is still off shows that the later request
    // cancelled it. The tap switch gets the same treatment with 1 s and 1.5 s.
    model->setAutoAnimationEnable(true, 2, 13);
    model->setAutoAnimationEnable(false, 0, 13);
    run(3);
    EXPECT_FALSE(model->autoAnimationEnabled);
    EXPECT_EQ(playing(model), "aniIdle");

    model->setClickAnimationEnable(true, 1);
    model->setClickAnimationEnable(false, 0);
    run(1.5f);
    EXPECT_FALSE(model->clickAnimationEnabled);
}

// A request is compared with the state last asked for, not with the one in force. The second
// enable is dropped and the interval stays at 5, cut down from 5.9. The first disable is new and
// sets 7; the second is dropped with its 9, although the switch itself is still on until the first
// has run its second.
TEST_F(ModelTest, SwitchAskingForTheStateOnItsWayChangesNothing) {
    Model* model = character("pug");
    model->setAutoAnimationEnable(true, 0, 5.9f);
    EXPECT_EQ(model->autoAnimationInterval, 5) << "whole seconds";
    model->setAutoAnimationEnable(true, 0, 20);
    EXPECT_EQ(model->autoAnimationInterval, 5);
    model->setAutoAnimationEnable(false, 1, 7);
    model->setAutoAnimationEnable(false, 0, 9);
    EXPECT_EQ(model->autoAnimationInterval, 7) << "the disable on its way is the state asked for";
    EXPECT_TRUE(model->autoAnimationEnabled);
    run(1.05f);
    EXPECT_FALSE(model->autoAnimationEnabled);
}

TEST_F(ModelTest, TapsPlayTheTapListInTurnFromTheSecondName) {
    Model* model = character("fguest_a");
    model->setClickAnimationNames({"aniNod", "aniSmile"});
    model->setClickAnimationEnable(true, 0);
    EXPECT_FALSE(model->clickAnimationEnabled) << "even a zero delay waits a frame";
    step(1);
    std::vector<std::string> seen;
    for (int i = 0; i < 3; ++i) {
        tap(model);
        seen.push_back(playing(model));
        // A full second lets the reaction end, since a tap during a one-shot is ignored.
        run(1);
    }
    // The index starts at 0 and moves on before the name is read, so with two names the three taps
    // use 1, 0 and 1.
    EXPECT_EQ(seen, (std::vector<std::string>{"aniSmile", "aniNod", "aniSmile"}));
}

TEST_F(ModelTest, TapWhileAOneShotPlaysDoesNothing) {
    Model* model = character("pug");
    model->setClickAnimationNames({"aniClick", "aniHappy"});
    model->setClickAnimationEnable(true, 0);
    model->clickVoiceKey = "Common:047";
    step(1);
    model->playSpecialAnimation("aniHungry", false);
    tap(model);
    EXPECT_EQ(playing(model), "aniHungry");
    // An ignored tap uses nothing up: the index stays at 0 and no voice plays, so the first tap
    // that counts still gets the second name.
    EXPECT_EQ(model->clickAnimationIndex, 0);
    EXPECT_EQ(lastEffectOf("Common:047"), -1);
    run(1);
    tap(model);
    EXPECT_EQ(playing(model), "aniHappy");
    EXPECT_GE(lastEffectOf("Common:047"), 1) << "the tap voice";
}

TEST_F(ModelTest, TapOffThePetOrWithReactionsOffDoesNothing) {
    Model* model = character("pug");
    model->setClickAnimationNames({"aniClick", "aniHappy"});
    // Reactions have not been enabled yet, so this tap lands on the pug and still does nothing.
    tap(model);
    EXPECT_EQ(playing(model), "aniIdle");
    model->setClickAnimationEnable(true, 0);
    step(1);
    // Far outside the pug, whose box of 125 by 168 standing at (400, 20) reaches from x 337.5 to
    // 462.5 and up to y 188.
    touchDown(1, {900, 600});
    touchUp(1, {900, 600});
    step(1);
    EXPECT_EQ(playing(model), "aniIdle");
}

TEST_F(ModelTest, TapParticleRisesFromTheMouth) {
    Model* model = character("posy");
    model->setClickAnimationFromConfig();
    model->clickParticleName = "magic.plist";
    model->setClickAnimationEnable(true, 0);
    step(1);
    // Read before the tap, because the reaction moves the bone. It is turned into the model's own
    // space, since the particle is a child of the model and its position is measured there.
    pl::Vec2 mouth = model->convertToNodeSpace(model->skeleton->getBoneWorldPosition("zui"));
    tap(model);
    pl::ParticleSystem* particle = nullptr;
    for (pl::Node* child : model->getChildren()) {
        particle = particle ? particle : dynamic_cast<pl::ParticleSystem*>(child);
    }
    ASSERT_NE(particle, nullptr);
    EXPECT_EQ(particle->getLocalZOrder(), 200);
    // The particle sits 80 units to the right of the bone.
    EXPECT_NEAR(particle->getPositionX(), mouth.x + 80, 2);
    EXPECT_NEAR(particle->getPositionY(), mouth.y, 30);
}

TEST_F(ModelTest, SpecialAnimationOnlyWhileIdleUnlessForced) {
    Model* model = character("wren");
    model->playSpecialAnimation("aniWow", false);
    EXPECT_EQ(playing(model), "aniWow");
    // An unforced request during a one-shot is dropped and not queued. The forced one replaces
    // aniWow at once, and when it ends the track goes to aniIdle, not back to aniWow.
    model->playSpecialAnimation("aniShake", false);
    EXPECT_EQ(playing(model), "aniWow");
    model->playSpecialAnimation("aniShake", true);
    EXPECT_EQ(playing(model), "aniShake");
    run(0.85f);
    EXPECT_EQ(playing(model), "aniIdle");
}

TEST_F(ModelTest, MissingAnimationKeepsTheIdleGoing) {
    expectLog("animation state: no animation \"aniNoSuchThing\"");
    expectLog("playOnceThenIdle: wren has no animation aniNoSuchThing");
    Model* model = character("wren");
    // The failed lookup must not cut the idle short, or the character would be left without any
    // animation.
    model->playSpecialAnimation("aniNoSuchThing", false);
    run(2);
    EXPECT_EQ(playing(model), "aniIdle");
}

TEST_F(ModelTest, FunnyAnimationsLoop) {
    Model* pet = character("cat");
    // The same call picks by kind of character: number 2 gives the cat aniHappy, while number 3
    // gives a person aniFunnyface003. Both are set to loop, unlike the one-shots that fall back to
    // idle.
    pet->playFunnyAnimation(2);
    EXPECT_EQ(playing(pet), "aniHappy");
    EXPECT_TRUE(pet->skeleton->isAnimationLoop(0));
    Model* person = character("mguest_b");
    person->playFunnyAnimation(3);
    EXPECT_EQ(playing(person), "aniFunnyface003");
    EXPECT_TRUE(person->skeleton->isAnimationLoop(0));
}

TEST_F(ModelTest, IdeaBubblePopsUpWithItsPictureAndStaysUp) {
    Model* model = character("posy");
    model->setPosition(300, 20);
    int fills = 0;
    model->ideaBubbleFiller = [&fills](KXSkeletonAnimation* bubble) {
        // The picture is added only while the bubble is empty, so a repeated call would not stack
        // a second one on top; fills counts the calls themselves.
        if (bubble->getChildren().empty()) {
            bubble->addChild(KXSprite::create("game/02_main/icon/p003.png", true));
        }
        ++fills;
    };
    model->startPopIdeaBubble(0.5f, true);
    KXSkeletonAnimation* bubble = model->ideaBubble;
    ASSERT_NE(bubble, nullptr);
    EXPECT_EQ(bubble->getParent(), model->skeleton);
    EXPECT_FLOAT_EQ(bubble->getScaleX(), -0.7f) << "the mascot's bubble is mirrored";
    EXPECT_EQ(bubble->getPosition(), pl::Vec2(82, 638));
    EXPECT_TRUE(bubble->isVisible());
    // Just past the 0.5 s delay given to startPopIdeaBubble, so the bubble is caught while still
    // opening.
    run(0.55f);
    EXPECT_EQ(bubble->getPlayingAnimationName(0), "aniStart");
    EXPECT_EQ(fills, 1);
    // The filler's picture is the bubble's first child, and this pointer serves all the later
    // checks, so the bubble has to keep the same picture throughout.
    pl::Node* picture = bubble->getChildren().front();
    EXPECT_FALSE(picture->isVisible()) << "hidden until the bubble has opened";
    EXPECT_NE(picture->getActionByTag(32138), nullptr) << "the picture breathes";
    run(0.85f);
    EXPECT_TRUE(picture->isVisible());
    EXPECT_EQ(picture->getOpacity(), 255);
    EXPECT_TRUE(model->isPopIdeaVisible());
    EXPECT_GE(lastEffectOf("Common:031"), 1) << "the bubble's sound, 0.2 s late by its row";
    screenshot("model_posy_idea_bubble");
    step(60, 0.5f);
    EXPECT_TRUE(picture->isVisible()) << "a showing time of 101 keeps it up";
    // Still one call after the long wait, so the bubble has not been filled again in the meantime.
    EXPECT_EQ(fills, 1);

    model->endPopIdeaBubble();
    EXPECT_EQ(bubble->getPlayingAnimationName(0), "aniEnd");
    // The picture stays until the closing has had time to run, so its being hidden is checked
    // after these 0.35 s and not straight after the call.
    run(0.35f);
    EXPECT_FALSE(picture->isVisible());
    EXPECT_FALSE(model->isPopIdeaVisible());
}

TEST_F(ModelTest, TapMakesTheBubblePictureBounceThenBreathe) {
    Model* model = character("fguest_a");
    // The bubble is fetched without popping it up, so the picture can be put in by hand and no
    // filler is needed.
    KXSkeletonAnimation* bubble = model->getIdealBubble();
    KXSprite* picture = KXSprite::create("game/02_main/icon/p005.png", true);
    bubble->addChild(picture);
    model->setClickAnimationFromConfig();
    model->setClickAnimationEnable(true, 0);
    step(1);
    tap(model);
    EXPECT_NE(picture->getActionByTag(32137), nullptr);
    // Long enough for the bounce under tag 32137 to end and the breathing under tag 32138 to take
    // over.
    run(0.65f);
    EXPECT_NE(picture->getActionByTag(32138), nullptr);
}

TEST_F(ModelTest, TouchFilterDecidesOnTheSecondFinger) {
    Model* model = character("fguest_b");
    model->setZoomAble(true, false);
    int asked = 0;
    model->touchFilter = [&asked](Model*, KXTouchEvent* record) {
        ++asked;
        // Reads the record, so the model has to hand over a valid one, and then refuses in every
        // case.
        return record->touch != nullptr && false;
    };
    touchDown(1, {400, 300});
    touchDown(2, {420, 500});
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(model->isTwoFingerActive());
    // Both fingers come off before the filter is removed, so the second round starts again with a
    // fresh first finger.
    touchUp(2, {420, 500});
    touchUp(1, {400, 300});

    // With no filter set, the second finger is accepted without asking.
    model->touchFilter = nullptr;
    touchDown(1, {400, 300});
    touchDown(2, {420, 500});
    EXPECT_TRUE(model->isTwoFingerActive());
}

} // namespace
