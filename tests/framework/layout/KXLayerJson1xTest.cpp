/*
 * Reads the older layout format from o1.json and checks the nodes it builds and the named action
 * lists it plays. Those lists run their actions on the widgets themselves and not on a timeline of
 * the layout, so a play returns null, and the tests ask isAnimationPlaying and count the actions
 * on the node. loadO1 goes through the common entry and puts the layout in the scene, where step()
 * can drive it.
 */
#include "framework/layout/KXLayerJson1x.h"
#include "framework/widgets/KXButton.h"
#include "framework/widgets/KXScrollLayer.h"
#include "tests/framework/layout/KXLayoutFixture.h"

#include "platform/engine/Scene.h"
#include "platform/render/Label.h"

namespace {

using LayerJson1x = KXLayoutFixture;

// The older layout O1, added to the scene so that its actions run.
KXLayerJson1x* loadO1(pl::Scene* scene) {
    // The entry chooses the reader from the file's content, so the cast gives null if another
    // reader was chosen as well as when the file failed to load. Callers assert the result.
    auto* layout = dynamic_cast<KXLayerJson1x*>(KXLayerJson::create("o1.json"));
    if (layout) {
        scene->addChild(layout);
    }
    return layout;
}

} // namespace

TEST_F(LayerJson1x, WidgetsSitFromTheParentsAnchorAndUnknownKindsAreLeftOut) {
    KXLayerJson1x* layout = loadO1(scene());
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(tableNames(*layout),
              (std::vector<std::string>{"img", "natural", "btn", "list", "words"}));
    // The widget whose options are of another kind is missing from the names above, and the log
    // line is the only trace of it.
    EXPECT_TRUE(logged("has options of another kind"));
    KXSprite* img = layout->getSubSprite("img");
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->getPosition(), pl::Vec2(110, 50));
    EXPECT_EQ(img->getContentSize(), pl::Size(64, 32));
    EXPECT_EQ(img->getTag(), 3);
    EXPECT_EQ(img->getAnchorPoint(), pl::Vec2(0.5f, 0.5f));
    // The saved position matches the one the node was given when built.
    EXPECT_EQ(img->getSavedPosition(), pl::Vec2(110, 50));

    KXSprite* natural = layout->getSubSprite("natural");
    ASSERT_NE(natural, nullptr);
    EXPECT_EQ(natural->getContentSize(), pl::Size(32, 8));
    EXPECT_EQ(natural->getColor(), pl::Color3B(10, 20, 30));
    EXPECT_EQ(natural->getOpacity(), 128);
    EXPECT_EQ(natural->getLocalZOrder(), 4);

    KXButton* button = layout->getSubButton("btn");
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->getMoveEffect());
    EXPECT_EQ(button->getNormalFileName(), "img/b.png");
    KXScrollLayer* list = layout->getSubScrollLayer("list");
    ASSERT_NE(list, nullptr);
    EXPECT_FALSE(list->isHScrollbox());
    EXPECT_EQ(list->getContentSize(), pl::Size(100, 300));

    pl::Label* words = layout->getSubLabel("words");
    ASSERT_NE(words, nullptr);
    EXPECT_EQ(words->getString(), "hello");
    // The colour is applied to the text, with full alpha.
    EXPECT_EQ(words->getTextColor(), pl::Color4B(1, 2, 3, 255));
    EXPECT_EQ(words->getHorizontalAlignment(), pl::TextHAlignment::CENTER);
}

TEST_F(LayerJson1x, ActionListPlaysItsFramesOverItsUnitTime) {
    expectLog("layout o1.json: widget mismatch has options of another kind");
    KXLayerJson1x* layout = loadO1(scene());
    ASSERT_NE(layout, nullptr);
    EXPECT_FLOAT_EQ(layout->getAnimationDuration("move"), 3.0f);
    // There is no whole timeline to measure in this format, so null gives 0.
    EXPECT_FLOAT_EQ(layout->getAnimationDuration(nullptr), 0);
    EXPECT_FALSE(layout->isAnimationLoop("move"));
    EXPECT_TRUE(layout->isAnimationLoop("spin"));
    // The loop argument is true, yet "move" ends after its 3 s: the list's own loop flag decides.
    // The null result does not mean failure, so the next line asks whether the list is playing.
    EXPECT_EQ(layout->playAnimation("move", false, true, nullptr, nullptr), nullptr);
    EXPECT_TRUE(layout->isAnimationPlaying("move"));
    pl::Node* img = layout->getSubNode("img");
    // One second brings x from 110 to 160. The 120 frames after it complete the 3 s and bring it
    // back.
    step(60);
    EXPECT_NEAR(img->getPositionX(), 160, 0.01f);
    EXPECT_NEAR(img->getPositionY(), 50, 0.01f);
    step(120);
    EXPECT_NEAR(img->getPositionX(), 110, 0.01f);
    // Two spare frames let the finished action be removed.
    step(2);
    EXPECT_FALSE(layout->isAnimationPlaying("move"));
}

TEST_F(LayerJson1x, ReplayingNeverRunsOneActionTwiceAndNodesOutliveRemoval) {
    expectLog("layout o1.json: widget mismatch has options of another kind");
    KXLayerJson1x* layout = loadO1(scene());
    ASSERT_NE(layout, nullptr);
    pl::Node* img = layout->getSubNode("img");
    layout->playAnimation("move", false, false, nullptr, nullptr);
    // A second play of the same list replaces the first even though it is not asked to stop
    // others; without that, two copies would move one node.
    layout->playAnimation("move", false, false, nullptr, nullptr);
    EXPECT_EQ(img->getNumberOfRunningActions(), 1u);
    // Another list on the same node is no replay, so its action comes on top.
    layout->playAnimation("spin", false, false, nullptr, nullptr);
    EXPECT_EQ(img->getNumberOfRunningActions(), 2u);
    // Name order: "move" then "spin", the later one stopping everything the earlier started.
    layout->playAllAnimation(true, false, nullptr, nullptr);
    EXPECT_EQ(img->getNumberOfRunningActions(), 1u);
    EXPECT_TRUE(layout->isAnimationPlaying("spin"));
    EXPECT_FALSE(layout->isAnimationPlaying("move"));
    layout->stopAllAnimation();
    EXPECT_EQ(img->getNumberOfRunningActions(), 0u);

    layout->removeSubNode("img", true);
    // The list keeps its node although it has left the layout's table and tree, so it can still be
    // played and stopped. `img` itself is not used after the removal.
    layout->playAnimation("move", true, false, nullptr, nullptr);
    step(3);
    EXPECT_TRUE(layout->isAnimationPlaying("move"));
    layout->stopAnimation("move");
    EXPECT_FALSE(layout->isAnimationPlaying("move"));
}

TEST_F(LayerJson1x, UnknownAndEmptyListsPlayNothing) {
    expectLog("layout o1.json: widget mismatch has options of another kind");
    KXLayerJson1x* layout = loadO1(scene());
    ASSERT_NE(layout, nullptr);
    // Neither name leads to a running action. Stopping one that never started must be accepted
    // too.
    for (const char* name : {"ghost", "unknown"}) {
        layout->playAnimation(name, true, false, nullptr, nullptr);
        EXPECT_FALSE(layout->isAnimationPlaying(name)) << name;
        EXPECT_FLOAT_EQ(layout->getAnimationDuration(name), 0) << name;
        layout->stopAnimation(name);
    }
    EXPECT_EQ(layout->getActionTimeline(), nullptr);
    // "move" can be played, but this form and the next work by cutting or shifting a timeline,
    // which this format does not have, so they return null.
    EXPECT_EQ(layout->playAnimationOnly("move", true, false, nullptr, nullptr), nullptr);
    EXPECT_EQ(layout->playAnimationRelative(layout, "move", true, false, nullptr), nullptr);
}
