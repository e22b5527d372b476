/*
 * Sends touches to menus through the fixture and checks which items are activated, which are
 * selected, and which other listeners still hear of the touch. The items set up for each test
 * write their name to one list when activated, and the witness listeners write theirs to another,
 * so the two lists together show who claimed a touch. Both lists keep growing until they are
 * cleared, so tests that loop over cases empty them between taps. The last tests check how items
 * are lined up and how a text item looks.
 */
#include "tests/support/render/RenderFixture.h"
#include "tests/support/render/ScreenInk.h"

#include "platform/engine/Director.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/EventListener.h"
#include "platform/engine/Scene.h"
#include "platform/render/Label.h"
#include "platform/render/Menu.h"

#include <string>
#include <vector>

namespace {

pl::EventDispatcher* dispatcher() {
    return pl::Director::getInstance().getEventDispatcher();
}

} // namespace

// Two 10 x 10 items in a menu at the origin: "left" centred at (15, 20), "right" at (45, 20).
class MenuTest : public RenderFixture {
protected:
    void SetUp() override {
        // The base set-up has to run first, as the scene is used below.
        RenderFixture::SetUp();
        left = item("left", {15, 20});
        right = item("right", {45, 20});
        menu = pl::Menu::createWithArray({left, right});
        menu->setPosition(0, 0);
        scene()->addChild(menu);
    }
    pl::MenuItem* item(const std::string& name, const pl::Vec2& at) {
        // The name is captured by value, since the callback outlives this call.
        pl::MenuItem* made = pl::MenuItem::create([this, name](pl::Ref* sender) {
            activated.push_back(name);
            senders.push_back(sender);
        });
        made->setContentSize(pl::Size(10, 10));
        made->setPosition(at);
        return made;
    }
    // A listener that claims every touch and writes down that it got one.
    pl::EventListenerTouchOneByOne* witness(const std::string& name) {
        auto* listener = pl::EventListenerTouchOneByOne::create();
        listener->onTouchBegan = [this, name](pl::Touch*, pl::Event*) {
            reached.push_back(name);
            // Returning true claims the touch but does not swallow it, so several witnesses can
            // record the same tap.
            return true;
        };
        return listener;
    }
    void tap(const pl::Vec2& at) {
        touchDown(1, at);
        touchUp(1, at);
    }

    // Plain pointers that own nothing: the scene holds the menu and the menu holds the items. A
    // test that takes the menu out of its parent has to retain it first.
    pl::MenuItem* left = nullptr;
    pl::MenuItem* right = nullptr;
    pl::Menu* menu = nullptr;
    std::vector<std::string> activated;
    std::vector<pl::Ref*> senders;
    std::vector<std::string> reached;
};

TEST_F(MenuTest, AnItemIsActivatedWhenTheFingerIsLiftedOnIt) {
    struct Case {
        const char* title;
        pl::Vec2 down;
        std::vector<pl::Vec2> moves;
        std::vector<std::string> activated;
    };
    // The left item covers x 10 to 20 and y 15 to 25, so (19.5, 24.5) is just inside. In the last
    // case the touch begins off both items, so the menu never claims it and sliding onto one later
    // does nothing.
    const Case cases[] = {
        {"a tap", {15, 20}, {}, {"left"}},
        {"a tap on the item's edge", {19.5f, 24.5f}, {}, {"left"}},
        {"lifted beside it", {15, 20}, {{15, 40}}, {}},
        {"slid back onto it", {15, 20}, {{15, 40}, {16, 21}}, {"left"}},
        {"slid onto the other item", {15, 20}, {{45, 20}}, {"right"}},
        {"down between the items", {30, 20}, {{45, 20}}, {}},
    };
    for (const Case& c : cases) {
        activated.clear();
        touchDown(1, c.down);
        for (const pl::Vec2& to : c.moves) {
            touchMove(1, to);
        }
        // The finger is lifted where it last was, so the lift itself adds no movement.
        pl::Vec2 last = c.moves.empty() ? c.down : c.moves.back();
        touchUp(1, last);
        EXPECT_EQ(c.activated, activated) << c.title;
        EXPECT_FALSE(left->isSelected() || right->isSelected()) << c.title;
    }
    tap({45, 20});
    ASSERT_FALSE(senders.empty());
    // The callback receives the item itself as its sender, not the menu.
    EXPECT_EQ(right, senders.back());
}

TEST_F(MenuTest, TheFingerSelectsTheItemUnderItAndACancelActivatesNothing) {
    touchDown(1, {15, 20});
    EXPECT_TRUE(left->isSelected());
    touchMove(1, {45, 20});
    EXPECT_FALSE(left->isSelected());
    EXPECT_TRUE(right->isSelected());
    // The cancel comes while the right item is selected, where a lift would have activated it.
    touchCancel(1, {45, 20});
    EXPECT_FALSE(right->isSelected());
    EXPECT_TRUE(activated.empty());
}

TEST_F(MenuTest, ATouchOnAnItemIsSwallowedBeforeEveryOtherListener) {
    pl::Node* front = pl::Node::create();
    front->setContentSize(pl::Size(64, 48));
    // This node covers the whole screen and lies above the menu, so by drawing order alone its
    // listener would come first.
    scene()->addChild(front, 100);
    dispatcher()->addEventListenerWithSceneGraphPriority(witness("scene graph in front"), front);
    dispatcher()->addEventListenerWithFixedPriority(witness("fixed -1"), -1);
    dispatcher()->addEventListenerWithFixedPriority(witness("fixed 1"), 1);
    tap({15, 20});
    EXPECT_EQ(std::vector<std::string>{"left"}, activated);
    EXPECT_TRUE(reached.empty());

    tap({30, 40});
    // With nothing swallowed the usual order shows: negative fixed priority, then the scene graph,
    // then positive fixed priority.
    EXPECT_EQ((std::vector<std::string>{"fixed -1", "scene graph in front", "fixed 1"}), reached)
        << "off the items the menu claims nothing";
}

TEST_F(MenuTest, NothingIsClaimedThatTheChildCannotSeeOrUse) {
    pl::Node* holder = pl::Node::create();
    scene()->addChild(holder);
    struct Case {
        const char* title;
        std::function<void()> make;
        std::function<void()> undo;
    };
    const Case cases[] = {
        {"a disabled item", [this] { left->setEnabled(false); },
         [this] { left->setEnabled(true); }},
        {"a hidden item", [this] { left->setVisible(false); }, [this] { left->setVisible(true); }},
        {"a disabled menu", [this] { menu->setEnabled(false); },
         [this] { menu->setEnabled(true); }},
        {"a hidden parent",
         [this, holder] {
             // Leaving its parent could drop the last reference to the menu, so it is held until
             // the new parent has it.
             menu->retain();
             menu->removeFromParent();
             holder->addChild(menu);
             menu->release();
             holder->setVisible(false);
         },
         [holder] { holder->setVisible(true); }},
        {"a menu out of the scene", [this] { menu->removeFromParentAndCleanup(false); },
         [this] { scene()->addChild(menu); }},
    };
    dispatcher()->addEventListenerWithFixedPriority(witness("behind"), 1);
    for (const Case& c : cases) {
        // Keeps the menu alive through the case that takes it out of the scene, until undo adds it
        // back.
        menu->retain();
        c.make();
        reached.clear();
        tap({15, 20});
        EXPECT_TRUE(activated.empty()) << c.title;
        EXPECT_EQ(std::vector<std::string>{"behind"}, reached) << c.title;
        c.undo();
        // The same tap must work once the change is undone, which shows that the change alone had
        // blocked it. In the hidden parent case the menu stays under the holder, and the next case
        // moves it back to the scene.
        tap({15, 20});
        EXPECT_EQ(std::vector<std::string>{"left"}, activated) << c.title << ", undone";
        activated.clear();
        menu->release();
    }
}

TEST_F(MenuTest, ASecondFingerIsNotClaimedWhileTheFirstIsDown) {
    dispatcher()->addEventListenerWithFixedPriority(witness("behind"), 1);
    touchDown(1, {15, 20});
    // The second finger lands on an item that is free, yet the menu follows one touch at a time,
    // so this one passes on to the listener behind and activates nothing.
    touchDown(2, {45, 20});
    touchUp(2, {45, 20});
    touchUp(1, {15, 20});
    EXPECT_EQ(std::vector<std::string>{"left"}, activated);
    EXPECT_EQ(std::vector<std::string>{"behind"}, reached);
}

TEST_F(MenuTest, ItemsLineUpInAColumnOrARowAroundTheOrigin) {
    pl::MenuItem* wide = pl::MenuItem::create();
    wide->setContentSize(pl::Size(20, 6));
    // Lining up has to use the scaled size, 40 x 12, and not the content size of 20 x 6.
    wide->setScale(2);
    pl::Menu* lined = pl::Menu::createWithArray({pl::MenuItem::create(), wide});
    lined->getChildren()[0]->setContentSize(pl::Size(10, 10));

    lined->alignItemsVertically(4);
    // 10 + 4 + 12 high in all: the first from 13 down to 3, the second from -1 down to -13.
    EXPECT_EQ(pl::Vec2(0, 8), lined->getChildren()[0]->getPosition());
    // The centres follow from the edges: (13 + 3) / 2 = 8 and (-1 - 13) / 2 = -7.
    EXPECT_EQ(pl::Vec2(0, -7), lined->getChildren()[1]->getPosition());

    // Run on the same menu, so it must also set y back to 0 after the column.
    lined->alignItemsHorizontally(4);
    // 10 + 4 + 40 wide in all: -27 to -17, then -13 to 27.
    EXPECT_EQ(pl::Vec2(-22, 0), lined->getChildren()[0]->getPosition());
    EXPECT_EQ(pl::Vec2(7, 0), lined->getChildren()[1]->getPosition());
}

TEST_F(MenuTest, ATextItemShowsItsLabelGrowsWhilePressedAndGreysWhenDisabled) {
    pl::MenuItemFont::setFontSize(16);
    pl::MenuItemFont* back = pl::MenuItemFont::create("Back");
    // The font size is shared by later items and read at creation, so changing it now must leave
    // "Back" at 16.
    pl::MenuItemFont::setFontSize(32);
    ASSERT_NE(nullptr, back);
    EXPECT_EQ(back->getLabel()->getContentSize(), back->getContentSize());
    EXPECT_EQ(16, back->getLabel()->getSystemFontSize());
    pl::Menu* textMenu = pl::Menu::createWithArray({back});
    // This takes away the menu made in SetUp, so left, right and menu are not to be used from here
    // on.
    scene()->removeAllChildren();
    scene()->addChild(textMenu);
    drawFrame();
    ScreenInk shown = ScreenInk::capture(FRAME_WIDTH, FRAME_HEIGHT);
    ScreenInk::Box box = shown.inkBox();
    EXPECT_GT(shown.inkCount(), 20);
    EXPECT_NEAR(32, (box.x0 + box.x1) / 2.0, 3) << "centred on the screen";
    EXPECT_LE(box.width(), back->getContentSize().width);

    touchDown(1, {32, 24});
    // The item grows by a fifth while pressed and must return to exactly 1, or repeated presses
    // would add up.
    EXPECT_FLOAT_EQ(1.2f, back->getScale());
    touchUp(1, {32, 24});
    EXPECT_FLOAT_EQ(1, back->getScale());

    back->setEnabled(false);
    drawFrame();
    ScreenInk grey = ScreenInk::capture(FRAME_WIDTH, FRAME_HEIGHT);
    int greyInk = 0;
    for (const pl::Color4B& pixel : grey.pixels) {
        // Counting the inked pixels keeps the limit below from passing on an empty screen.
        greyInk += pixel.r > 0;
        EXPECT_LE(pixel.r, pl::Color3B::GRAY.r);
    }
    EXPECT_GT(greyInk, 20);
}
