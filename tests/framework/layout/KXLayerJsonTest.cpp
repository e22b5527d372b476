/*
 * Builds layouts from JSON files in both formats and checks the node tree, the table of named
 * nodes, the JSON helpers and the refusal of bad files. The common entry picks the older or the
 * newer reader by the file's content. The reader then fills a table in depth-first order, which
 * the getSub calls search by name, with null for a missing name or a node of another kind. The
 * table holds references of its own, so it has to be kept in step when nodes are removed or
 * replaced. Most expected values come from fixture files; very deep or very long input is written
 * to the writable folder during the test.
 */
#include "framework/layout/KXLayerJson.h"
#include "framework/layout/KXLayerJson1x.h"
#include "framework/layout/KXLayerJson2x.h"
#include "framework/nodes/KXSprite.h"
#include "framework/nodes/KXSpriteImageView.h"
#include "framework/skeleton/KXSkeletonAnimation.h"
#include "framework/widgets/KXButton.h"
#include "framework/widgets/KXScrollLayer.h"
#include "platform/skeleton/JsonLookup.h"
#include "tests/framework/layout/KXLayoutFixture.h"

#include "platform/engine/Scene.h"
#include "platform/render/Label.h"
#include "platform/render/Layer.h"
#include "platform/render/Sprite.h"
#include "platform/render/TiledMap.h"

#include <rapidjson/document.h>

#include <filesystem>
#include <fstream>

namespace {

using LayerJson = KXLayoutFixture;

// Allows for float rounding. The tolerance is far below the 0.01 to which the newer reader cuts
// its numbers, so a missing cut would still be noticed in most values.
bool near(const pl::Vec2& a, const pl::Vec2& b) {
    return std::abs(a.x - b.x) < 1e-4f && std::abs(a.y - b.y) < 1e-4f;
}

} // namespace

TEST_F(LayerJson, NewerFileBuildsTheTableDepthFirstWithoutSkippedNodes) {
    KXLayerJson* layout = KXLayerJson::create("n1.json");
    ASSERT_NE(layout, nullptr);
    EXPECT_NE(dynamic_cast<KXLayerJson2x*>(layout), nullptr);
    EXPECT_EQ(layout->getJsonFileName(), "n1.json");
    // Two nodes share the name "star" and both have an entry; a search by name finds the first, at
    // index 0.
    std::vector<std::string> expected = {"star",   "star",   "holder", "held",    "txt",
                                         "noSkew", "skewed", "panel",  "inPanel", "flipped"};
    EXPECT_EQ(tableNames(*layout), expected);
    // "Star" is absent because names are compared with their case, and "root" because the layout
    // does not list itself.
    for (const char* absent : {"skipped", "inner", "edit", "editChild", "Star", "root"}) {
        EXPECT_EQ(layout->getSubNode(absent), nullptr) << absent;
    }
    EXPECT_EQ(layout->getSubNodeIndexByKey("star"), 0);
    EXPECT_EQ(layout->getSubNodeIndexByKey("missing"), -1);
    // An index below zero or one past the last entry gives null, so callers may probe without
    // checking the range.
    EXPECT_EQ(layout->getSubKeyByIndex(-1), nullptr);
    EXPECT_EQ(layout->getSubNodeByIndex(layout->getSubNodeCount()), nullptr);
    EXPECT_STREQ(layout->getSubKeyByNode(layout->getSubNodeByIndex(4)), "txt");
}

TEST_F(LayerJson, GeneralOptionsAreCutToTwoDecimalsAndChildrenStepTheirZOrder) {
    KXLayerJson* layout = KXLayerJson::create("n1.json");
    ASSERT_NE(layout, nullptr);
    // Fetched by index, since the name alone would return the first "star" twice.
    KXSprite* first = dynamic_cast<KXSprite*>(layout->getSubNodeByIndex(0));
    KXSprite* second = dynamic_cast<KXSprite*>(layout->getSubNodeByIndex(1));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(layout->getSubSprite("star"), first);
    EXPECT_TRUE(near(first->getPosition(), pl::Vec2(100.12f, 0)));
    EXPECT_FLOAT_EQ(first->getRotationSkewX(), 12.34f);
    EXPECT_FLOAT_EQ(first->getScaleX(), 2);
    EXPECT_EQ(first->getTag(), 5);
    EXPECT_EQ(first->getAnimationActionTag(), 101);
    EXPECT_EQ(first->getUserString(), "first star");
    // The z order grows by 10 for each child that is built, so the first gets 10 and the next one
    // built gets 20.
    EXPECT_EQ(first->getLocalZOrder(), 10);
    // The unknown second child takes no z order.
    EXPECT_EQ(second->getLocalZOrder(), 20);
    EXPECT_EQ(second->getOpacity(), 255);
    EXPECT_EQ(second->getTag(), -1);
    EXPECT_EQ(first->getContentSize(), pl::Size(16, 16));
    // A rotation alone stays: the skews are set only when the file writes them.
    EXPECT_FLOAT_EQ(layout->getSubNode("noSkew")->getRotation(), 30);
    pl::Node* skewed = layout->getSubNode("skewed");
    EXPECT_FLOAT_EQ(skewed->getRotationSkewX(), 10);
    EXPECT_FLOAT_EQ(skewed->getRotationSkewY(), 10.25f);
    EXPECT_FALSE(skewed->isVisible());
    // A channel above 255 keeps only its low byte and is not clamped: 300 becomes 44.
    EXPECT_EQ(skewed->getColor(), pl::Color3B(300 & 0xff, 20, 255));
}

TEST_F(LayerJson, EditorOnlyDropsTheSubtreeAndLayoutOnlyStandsInAPlainNode) {
    KXLayerJson* layout = KXLayerJson::create("n1.json");
    ASSERT_NE(layout, nullptr);
    pl::Node* holder = layout->getSubNode("holder");
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(KXBase::convertToKXBase(holder), nullptr);
    EXPECT_EQ(dynamic_cast<pl::Sprite*>(holder), nullptr);
    EXPECT_EQ(holder->getPosition(), pl::Vec2(5, 6));
    // The user data is a number stored in the pointer itself and not an address, so it must not be
    // dereferenced.
    EXPECT_EQ(reinterpret_cast<std::intptr_t>(holder->getUserData()), 44);
    ASSERT_EQ(holder->getChildrenCount(), 1u);
    EXPECT_EQ(holder->getChildren()[0], layout->getSubNode("held"));
    EXPECT_EQ(holder->getParent(), layout);
}

TEST_F(LayerJson, LabelTakesTheColourAsTextColourAndLayersGetBackgrounds) {
    KXLayerJson* layout = KXLayerJson::create("n1.json");
    ASSERT_NE(layout, nullptr);
    pl::Label* label = layout->getSubLabel("txt");
    ASSERT_NE(label, nullptr);
    // The node colour stays white; the colour from the file is found in the text colour, with
    // alpha 255.
    EXPECT_EQ(label->getColor(), pl::Color3B::WHITE);
    EXPECT_EQ(label->getString(), "hi");
    EXPECT_EQ(label->getHorizontalAlignment(), pl::TextHAlignment::CENTER);
    EXPECT_EQ(label->getVerticalAlignment(), pl::TextVAlignment::TOP);
    EXPECT_EQ(label->getTextColor(), pl::Color4B(10, 20, 30, 255));
    // The typed getters also return null when the name exists but the node is of another kind.
    EXPECT_EQ(layout->getSubSprite("txt"), nullptr);

    KXLayer* panel = layout->getSubLayer("panel");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(layout->getSubSprite("panel"), nullptr);
    EXPECT_FALSE(panel->isIgnoreAnchorPointForPosition());
    EXPECT_TRUE(panel->isClipAreaEnabled());
    // Backgrounds hang under the protected node, apart from the ordinary children, so they do not
    // show up in the table of names.
    ASSERT_TRUE(panel->hasProtectedNode());
    const auto& backgrounds = panel->getProtectedNode()->getChildren();
    ASSERT_EQ(backgrounds.size(), 2u);
    // The order matters to these checks: the colour layer comes first and the image after it. Both
    // carry the same tag, so the tag alone does not tell them apart.
    auto* colour = dynamic_cast<pl::LayerColor*>(backgrounds[0]);
    ASSERT_NE(colour, nullptr);
    EXPECT_EQ(colour->getTag(), KXLayerJson::BACKGROUND_TAG);
    EXPECT_EQ(colour->getColor(), pl::Color3B(0, 0, 255));
    EXPECT_EQ(colour->getOpacity(), 128);
    EXPECT_EQ(colour->getPosition(), pl::Vec2(100, 50));
    EXPECT_NE(dynamic_cast<pl::Sprite*>(backgrounds[1]), nullptr);
    EXPECT_EQ(backgrounds[1]->getTag(), KXLayerJson::BACKGROUND_TAG);

    KXSprite* flipped = layout->getSubSprite("flipped");
    ASSERT_NE(flipped, nullptr);
    EXPECT_TRUE(flipped->isFlippedX());
    EXPECT_FALSE(flipped->isFlippedY());
    EXPECT_EQ(flipped->getBlendFunc().src, 770u);
    EXPECT_EQ(flipped->getBlendFunc().dst, 771u);
}

TEST_F(LayerJson, CallBackNameMakesANodeClickableAndClicksReachIt) {
    KXLayerJson* layout = KXLayerJson::create("n1.json");
    ASSERT_NE(layout, nullptr);
    EXPECT_TRUE(layout->getSubBase("star")->isClickAble());
    EXPECT_FALSE(layout->getSubSprite("flipped")->isClickAble());
    // The touch area is given in the node's own space and here equals the 16 x 16 content.
    EXPECT_EQ(layout->getSubBase("star")->getCustomizeTouchRect(), pl::Rect(0, 0, 16, 16));
    // Touches go through the running scene, so the layout has to be in it before the finger goes
    // down.
    scene()->addChild(layout);

    int clicks = 0;
    pl::Node* clicked = nullptr;
    // Returns the framework side of the node, or null when there is none. Below, "holder" fails
    // because it is a plain node and "missing" because it has no entry.
    KXBase* base = layout->setSubNodeOnClick(
        "inPanel",
        [&](pl::Node* node, KXTouchEvent*) {
            ++clicks;
            clicked = node;
        },
        2, 0, true);
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(layout->setSubNodeOnClick("holder", nullptr, 0, 0, true), nullptr);
    EXPECT_EQ(layout->setSubNodeOnClick("missing", nullptr, 0, 0, true), nullptr);
    // The middle of the sprite, turned into world coordinates so that the touch hits wherever the
    // panel has been placed.
    pl::Vec2 at = layout->getSubNode("inPanel")->convertToWorldSpace(pl::Vec2(8, 8));
    touchDown(1, at);
    touchUp(1, at);
    step(2);
    // Read after two frames, which leave time for the click to be delivered; it must arrive once
    // only.
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(clicked, layout->getSubNode("inPanel"));
}

TEST_F(LayerJson, RemovedAndReplacedNodesLeaveTheTableWithTheirDescendants) {
    KXLayerJson* layout = KXLayerJson::create("n1.json");
    ASSERT_NE(layout, nullptr);
    int count = layout->getSubNodeCount();
    // An unknown name is ignored and changes no entry.
    layout->removeSubNode("missing", true);
    EXPECT_EQ(layout->getSubNodeCount(), count);

    layout->removeSubNode("panel", true);
    EXPECT_EQ(layout->getSubNode("panel"), nullptr);
    EXPECT_EQ(layout->getSubNode("inPanel"), nullptr);
    // Two entries go: the panel and its child "inPanel". A removal that left descendants behind
    // would keep names of nodes that are no longer in the tree.
    EXPECT_EQ(layout->getSubNodeCount(), count - 2);
    // The entries behind the gap move up. With two gone, the last index is count - 3, where
    // "flipped" is now found.
    EXPECT_EQ(layout->getSubKeyByIndex(count - 3), std::string("flipped"));

    pl::Node* old = layout->getSubNode("holder");
    // Read before the swap, as the new node is expected to take it over.
    int z = old->getLocalZOrder();
    pl::Node* fresh = pl::Node::create();
    // Replacing a node by itself must change nothing. Removing it first would take it out of the
    // table and the tree although it is meant to stay.
    layout->replaceSubNode("holder", old, true);
    EXPECT_EQ(layout->getSubNode("holder"), old);
    // The new node takes over the parent, z order, position and name. The old node's child does
    // not move across, so "held" leaves the table with it.
    layout->replaceSubNode("holder", fresh, true);
    EXPECT_EQ(layout->getSubNode("holder"), fresh);
    EXPECT_EQ(layout->getSubNode("held"), nullptr);
    EXPECT_EQ(fresh->getParent(), layout);
    EXPECT_EQ(fresh->getLocalZOrder(), z);
    EXPECT_EQ(fresh->getPosition(), pl::Vec2(5, 6));
    EXPECT_EQ(fresh->getName(), "holder");
    EXPECT_EQ(old->getParent(), nullptr);
}

TEST_F(LayerJson, TheTableKeepsANodeRemovedByOtherMeansAlive) {
    KXLayerJson* layout = KXLayerJson::create("n1.json");
    ASSERT_NE(layout, nullptr);
    // This layout is not in the scene, so without a reference from the test it could go during the
    // step below.
    layout->retain();
    pl::Node* star = layout->getSubNode("star");
    star->removeFromParent();
    step();
    // Still a valid node: the table holds a reference.
    EXPECT_EQ(layout->getSubNode("star"), star);
    EXPECT_EQ(star->getName(), "star");
    // The test takes its own reference before the entry is cleared, because the table may hold the
    // last one after the node has left the tree.
    star->retain();
    // Setting a name to null removes its entry.
    layout->setSubNode("star", nullptr);
    EXPECT_EQ(layout->getSubNode("star"), nullptr);
    layout->addSubNode("extra", star);
    EXPECT_EQ(layout->getSubNode("extra"), star);
    // The table holds the node under its new name by now, so the test's reference can be given
    // back.
    star->release();
    layout->release();
}

TEST_F(LayerJson, ListsTakeTheirDirectionPageModeAndItemsFromTheirChildren) {
    KXLayerJson* layout = KXLayerJson::create("n4.json");
    ASSERT_NE(layout, nullptr);
    KXScrollLayer* vlist = layout->getSubScrollLayer("vlist");
    KXScrollLayer* pages = layout->getSubScrollLayer("pages");
    KXScrollLayer* scroll = layout->getSubScrollLayer("scroll");
    ASSERT_NE(vlist, nullptr);
    ASSERT_NE(pages, nullptr);
    ASSERT_NE(scroll, nullptr);
    EXPECT_FALSE(vlist->isHScrollbox());
    EXPECT_FALSE(vlist->isPageMode());
    EXPECT_TRUE(pages->isHScrollbox());
    EXPECT_TRUE(pages->isPageMode());
    EXPECT_TRUE(scroll->isHScrollbox());
    // The items come from the children of the list, three in each case.
    EXPECT_EQ(vlist->getItemCount(), 3);
    EXPECT_EQ(pages->getItemCount(), 3);
    // The first item's top, 330 + 8, lay 38 above the list's height of 300: all moved down.
    EXPECT_FLOAT_EQ(layout->getSubSprite("i0")->getSavedPosition().y, 292);
    EXPECT_FLOAT_EQ(layout->getSubSprite("i2")->getSavedPosition().y, 132);
    EXPECT_TRUE(scroll->hasProtectedNode());
    EXPECT_EQ(layout->getSubSprite("vlist"), nullptr);
}

TEST_F(LayerJson, TheEntryPicksTheReaderByWidgetTree) {
    expectLog("layout o1.json: widget mismatch has options of another kind");
    KXLayerJson* older = KXLayerJson::create("o1.json");
    // The same call returns a reader of either format, so code that needs features of one of them
    // has to cast.
    EXPECT_NE(dynamic_cast<KXLayerJson1x*>(older), nullptr);
    // "widgetTree" decides, even when it holds an empty object: the older reader refuses that.
    EXPECT_EQ(KXLayerJson::create("o1empty.json"), nullptr);
    EXPECT_TRUE(logged("has no widget tree with options"));
    EXPECT_NE(dynamic_cast<KXLayerJson2x*>(KXLayerJson::create("n2.json")), nullptr);
}

TEST_F(LayerJson, BadFilesGiveNullWithALogLineAndNeverCrash) {
    expectLog("layout n1.json has no widget tree with options");
    // The newer reader, given the array, finds no object tree in it.
    expectLog("layout array.json has no Content.Content.ObjectData");
    // A null line means that only the refusal is checked for that file and not what is logged.
    struct Case {
        const char* file;
        const char* line;
    };
    const Case cases[] = {
        {"missing.json", nullptr},
        {"truncated.json", "is not JSON"},
        {"array.json", "the root is not an object"},
        {"rootsprite.json", "cannot be the root"},
        {"img/a.png", "is not JSON"},
    };
    for (const Case& c : cases) {
        // Cleared for each file, so that a line logged for an earlier one cannot satisfy the
        // check.
        pl::LogCapture::clear();
        EXPECT_EQ(KXLayerJson::create(c.file), nullptr) << c.file;
        // Calls the newer reader directly as well, since it has to refuse these files without the
        // entry's choice before it.
        EXPECT_EQ(KXLayerJson2x::create(c.file), nullptr) << c.file;
        if (c.line) {
            EXPECT_TRUE(logged(c.line)) << c.file;
        }
    }
    // The reverse case: the older reader finds no widget tree in a newer file and gives null.
    EXPECT_EQ(KXLayerJson1x::create("n1.json"), nullptr);
}

TEST_F(LayerJson, ByteOrderMarkIsSkippedAndWrongTypesReadAsAbsent) {
    KXLayerJson* bom = KXLayerJson::create("bom.json");
    ASSERT_NE(bom, nullptr);
    // The mark before the first brace would make the text invalid JSON, so finding the node shows
    // that it was skipped.
    EXPECT_NE(bom->getSubSprite("bom"), nullptr);

    KXLayerJson* odd = KXLayerJson::create("wrongtype.json");
    ASSERT_NE(odd, nullptr);
    pl::Node* node = odd->getSubNode("odd");
    ASSERT_NE(node, nullptr);
    // Members of the wrong type leave the defaults: tag -1, scale 1, opacity 255.
    EXPECT_EQ(node->getTag(), -1);
    // The coordinates are read one by one, so a bad X falls back to 0 while Y keeps its 2.
    EXPECT_EQ(node->getPosition(), pl::Vec2(0, 2));
    EXPECT_EQ(node->getScaleX(), 1);
    EXPECT_EQ(node->getOpacity(), 255);
    // Booleans differ from the other members: one that is present but of another type reads as
    // false and not as the default, as the helper test below shows too.
    EXPECT_FALSE(node->isVisible());
    EXPECT_EQ(node->getChildrenCount(), 0u);
}

TEST_F(LayerJson, NestedLayoutsHaveTheirOwnTablesAndSelfNestingIsRefused) {
    expectLog("nests itself; the nested copy stays empty");
    KXLayerJson* outer = KXLayerJson::create("outer.json");
    ASSERT_NE(outer, nullptr);
    KXLayerJson* nested = outer->getSubLayerJson("nested");
    ASSERT_NE(nested, nullptr);
    // A name is searched only in the layout's own table. To reach a node inside a nested layout,
    // fetch that layout first and ask it.
    EXPECT_EQ(outer->getSubNode("spinner"), nullptr);
    EXPECT_NE(nested->getSubSprite("spinner"), nullptr);
    EXPECT_EQ(nested->getJsonFileName(), "inner.json");
    EXPECT_NE(outer->getSubLayerJson("nested2")->getSubNode("other"), nullptr);

    // One file nests itself directly, the other by way of a second file; both have to be
    // recognised.
    for (const char* file : {"cycle.json", "cycle_a.json"}) {
        pl::LogCapture::clear();
        KXLayerJson* layout = KXLayerJson::create(file);
        ASSERT_NE(layout, nullptr) << file;
        EXPECT_TRUE(logged("nests itself")) << file;
    }
    KXLayerJson* cycle = KXLayerJson::create("cycle.json");
    EXPECT_NE(cycle->getSubNode("mark"), nullptr);
    ASSERT_NE(cycle->getSubLayerJson("self"), nullptr);
    // The inner copy exists but is empty. That ends the recursion, and the rest of the outer
    // layout, such as "mark", is still built.
    EXPECT_EQ(cycle->getSubLayerJson("self")->getSubNodeCount(), 0);
    KXLayerJson* a = KXLayerJson::create("cycle_a.json");
    KXLayerJson* b = a->getSubLayerJson("toB");
    ASSERT_NE(b, nullptr);
    ASSERT_NE(b->getSubLayerJson("toA"), nullptr);
    // The chain is a, b, a: the second a is already being read further out, so it stays empty.
    EXPECT_EQ(b->getSubLayerJson("toA")->getSubNodeCount(), 0);
    // Read on its own, the nested file is no cycle.
    EXPECT_EQ(KXLayerJson::create("cycle_b.json")->getSubLayerJson("toA")->getSubNodeCount(), 1);
}

TEST_F(LayerJson, JsonHelpersFollowTheReadersRules) {
    rapidjson::Document doc;
    doc.Parse(R"({"one": 1, "text": "true", "yes": true, "no": false, "list": [10, 20, 30]})");
    struct Case {
        const char* key;
        bool fallback;
        bool expected;
    };
    // The fallback applies only to a missing key. A value that is present but not a boolean gives
    // false, even for the text "true". Keys match without regard to case, so "YES" finds "yes".
    for (const Case& c :
         {Case{"one", true, false}, Case{"text", true, false}, Case{"YES", false, true},
          Case{"no", true, false}, Case{"absent", true, true}, Case{"absent", false, false}}) {
        EXPECT_EQ(KXLayerJson::Json_getBool(doc, c.key, c.fallback), c.expected) << c.key;
    }
    const rapidjson::Value& list = doc["list"];
    // An index of -3 gives the first item, whereas one past the end gives null.
    EXPECT_EQ(KXLayerJson::Json_getItemAt(&list, -3)->GetInt(), 10);
    EXPECT_EQ(KXLayerJson::Json_getItemAt(&list, 2)->GetInt(), 30);
    EXPECT_EQ(KXLayerJson::Json_getItemAt(&list, 3), nullptr);
    EXPECT_EQ(KXLayerJson::Json_getItemAt(nullptr, 0), nullptr);
    // An object can be indexed like a list, in the order of its members: index 1 is "text".
    EXPECT_EQ(KXLayerJson::Json_getItemAt(&doc, 1)->GetString(), std::string("true"));
    EXPECT_FALSE(KXLayerJson::isJson1x(doc));
    // A missing file gives null from the parser and empty text from the reader below it, so
    // callers can test either result.
    EXPECT_EQ(KXLayerJson::readJsonFromFile("missing.json"), nullptr);
    EXPECT_TRUE(KXLayerJson::readJsonFileData("missing.json").empty());
}

TEST_F(LayerJson, LayoutsOfTheAssetPackLoad) {
    const std::string folder = std::string(GAME_BINARY_DIR) + "/assets/game/json/";
    // The pack comes from a separate build step, so its absence skips the test and does not fail
    // it.
    if (!std::filesystem::exists(folder)) {
        GTEST_SKIP() << "the asset pack is not built";
    }
    for (const char* name : {"stars.json", "dailybonus.json", "loading.json", "p014_main.json"}) {
        std::string file = std::string("game/json/") + name;
        KXLayerJson* layout = KXLayerJson::create(file.c_str());
        ASSERT_NE(layout, nullptr) << file;
        EXPECT_GT(layout->getSubNodeCount(), 0) << file;
        // Goes from index to key to node and back to the name. This also holds for names used
        // twice: the search then returns the first of them, whose name is the same.
        for (int i = 0; i < layout->getSubNodeCount(); ++i) {
            EXPECT_EQ(layout->getSubNode(layout->getSubKeyByIndex(i))->getName(),
                      layout->getSubKeyByIndex(i));
        }
    }
}

TEST_F(LayerJson, ButtonsImageViewsAndSkeletonsTakeTheirKindsMembers) {
    expectLog("no particle system from \"missing.plist\"");
    expectLog("no tiled map from \"missing.tmx\"");
    expectLog("atlas: cannot read missing.atlas");
    KXLayerJson* layout = KXLayerJson::create("n5.json");
    ASSERT_NE(layout, nullptr);
    KXButton* differ = layout->getSubButton("differ");
    KXButton* same = layout->getSubButton("same");
    ASSERT_NE(differ, nullptr);
    ASSERT_NE(same, nullptr);
    // A button is an image view too, so both getters return the same object; the reverse fails
    // below, where "view" is not a button.
    EXPECT_EQ(layout->getSubImageView("differ"), differ);
    EXPECT_FALSE(differ->getMoveEffect());
    EXPECT_TRUE(same->getMoveEffect());
    EXPECT_EQ(differ->getNormalFileName(), "img/a.png");
    // Checked before its text is read, as not every button needs to have a title.
    ASSERT_NE(differ->getTitleControl(), nullptr);
    EXPECT_EQ(differ->getTitleControl()->getString(), "go");
    EXPECT_TRUE(differ->isEnabled());
    EXPECT_FALSE(same->isEnabled());

    KXSpriteImageView* view = layout->getSubImageView("view");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(layout->getSubButton("view"), nullptr);
    EXPECT_EQ(view->getContentSize(), pl::Size(40, 30));
    EXPECT_TRUE(view->isScale9Enabled());
    EXPECT_EQ(view->getCapInsets(), pl::Rect(4, 4, 8, 8));

    // Nodes whose files are missing are dropped; the rest is read.
    for (const char* dropped : {"noParticle", "map", "noKid"}) {
        EXPECT_EQ(layout->getSubNode(dropped), nullptr) << dropped;
    }
    KXSkeletonAnimation* kid = layout->getSubSkeleton("kid");
    ASSERT_NE(kid, nullptr);
    EXPECT_EQ(kid->getAnimationActionTag(), 5);
    // Found as a node but not as a skeleton. Unlike the dropped nodes above, it keeps an entry, so
    // code that expects a skeleton under this name must handle null.
    pl::Node* standIn = layout->getSubNode("kidStandIn");
    ASSERT_NE(standIn, nullptr);
    EXPECT_EQ(layout->getSubSkeleton("kidStandIn"), nullptr);
}

TEST_F(LayerJson, TiledMapNodeIsReadFromItsMapFileAndFoundByName) {
    KXLayerJson* layout = KXLayerJson::create("tmx.json");
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(tableNames(*layout), (std::vector<std::string>{"map", "after"}));
    pl::TiledMap* map = layout->getSubTMXTiledMap("map");
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->getParent(), layout);
    // The size is counted in tiles and comes from the map file, while the tag and position below
    // are options of the layout file.
    EXPECT_EQ(map->getMapSize(), pl::Size(3, 2));
    ASSERT_NE(map->getLayer("ground"), nullptr);
    EXPECT_EQ(map->getLayer("ground")->getTileGIDAt(1, 0), 2u);
    EXPECT_EQ(map->getTag(), 7);
    EXPECT_TRUE(near(map->getPosition(), pl::Vec2(10, 20)));
    EXPECT_TRUE(map->isCascadeOpacityEnabled());
    // Null for a node of another kind and for a name that does not exist; the map is likewise not
    // returned as a sprite.
    EXPECT_EQ(layout->getSubTMXTiledMap("after"), nullptr);
    EXPECT_EQ(layout->getSubTMXTiledMap("none"), nullptr);
    EXPECT_EQ(layout->getSubSprite("map"), nullptr);
}

TEST_F(LayerJson, ARootOfUnknownKindKeepsItsChildrenButNotItsOptions) {
    KXLayerJson* layout = KXLayerJson::create("root0.json");
    ASSERT_NE(layout, nullptr);
    // The tag among the root's options is not applied, while the child is still built and listed.
    EXPECT_NE(layout->getTag(), 9);
    EXPECT_EQ(tableNames(*layout), std::vector<std::string>{"c"});
}

TEST_F(LayerJson, ReadingAgainEmptiesTheLayoutFirst) {
    auto* layout = dynamic_cast<KXLayerJson2x*>(KXLayerJson::create("n1.json"));
    ASSERT_NE(layout, nullptr);
    // Reads a second file into a layout that is already filled. Nothing of the first may remain:
    // the table and the child list both hold just the three nodes of n2.json.
    ASSERT_TRUE(layout->initFromJsonFile("n2.json"));
    EXPECT_EQ(layout->getJsonFileName(), "n2.json");
    EXPECT_EQ(tableNames(*layout), (std::vector<std::string>{"s", "t", "plain"}));
    EXPECT_EQ(layout->getChildrenCount(), 3u);
    EXPECT_NE(layout->getActionTimeline(), nullptr);
    // A failed read is reported by false, since there is no new object whose absence could tell.
    EXPECT_FALSE(layout->initFromJsonFile("missing.json"));
}

namespace {

// A layout file of the newer format in the writable folder: a root layer holding `depth` nested
// plain nodes, the innermost named "deepest" at (x, y) written as given.
std::string nestedLayout2x(const std::string& folder, int depth, const std::string& x,
                           const std::string& y) {
    // The depth is part of the file name, so files of different depths do not overwrite one
    // another.
    std::string path = folder + "nested" + std::to_string(depth) + ".json";
    std::ofstream file(path);
    file << R"({"Content":{"Content":{"ObjectData":{"ctype":"LayerObjectData",)"
         << R"("Name":"root","Children":[)";
    // Opens depth - 1 wrapping nodes, each with an object and a child list left open; the second
    // loop closes as many. With a depth of 1 both loops do nothing, and the innermost node sits
    // directly in the root.
    for (int i = 1; i < depth; ++i) {
        file << R"({"ctype":"SingleNodeObjectData","Name":"n)" << i << R"(","Children":[)";
    }
    // The coordinates are text and are written unchanged, so a test can pass more digits than a
    // float would print.
    file << R"({"ctype":"SingleNodeObjectData","Name":"deepest","Position":{"X":)" << x
         << R"(,"Y":)" << y << "}}";
    for (int i = 1; i < depth; ++i) {
        file << "]}";
    }
    // Closes the root's child list and then four objects: the object data, the two Content objects
    // and the file itself.
    file << "]}}}}";
    // The stream is flushed and closed as the function ends, so the file is complete when the
    // caller reads it.
    return path;
}

} // namespace

TEST_F(LayerJson, LongDecimalsReadAsTheirNearestFloatInEitherFormat) {
    // Over 400 digits, far more than a float can tell apart; the final 1 must not disturb the
    // value, which stays 12.5.
    std::string longTwelve = "12.5" + std::string(400, '0') + "1";
    std::string longThird = "0." + std::string(400, '3');
    KXLayerJson* newer = KXLayerJson::create(
        nestedLayout2x(writableFolder(), 1, longTwelve, "-" + longThird).c_str());
    ASSERT_NE(newer, nullptr);
    // The newer reader also cuts to two decimals, towards zero: -0.333... becomes -0.33 and not
    // -0.34.
    EXPECT_TRUE(near(newer->getSubNode("deepest")->getPosition(), pl::Vec2(12.5f, -0.33f)));

    std::string older = writableFolder() + "older.json";
    // The unnamed stream closes at the end of this statement, so the file is complete before it is
    // read below.
    std::ofstream(older) << R"({"textures":[],"texturesPng":[],"widgetTree":{"classname":"Panel",)"
                         << R"("options":{"classname":"Panel","name":"root"},"children":[)"
                         << R"({"classname":"Panel","options":{"classname":"Panel","name":"p",)"
                         << R"("x":)" << longTwelve << R"(,"y":)" << longThird
                         << R"(},"children":[]}]}})";
    KXLayerJson* read = KXLayerJson::create(older.c_str());
    ASSERT_NE(read, nullptr);
    // The older reader does not cut, so the third keeps its full float precision.
    EXPECT_TRUE(near(read->getSubNode("p")->getPosition(), pl::Vec2(12.5f, 1.f / 3)));
}

TEST_F(LayerJson, NestingBeyondTheCapIsRefusedAndUpToItBuilds) {
    // Each node takes two JSON levels (itself and its children); the file's wrapping objects,
    // the root layer and the innermost node's position take six more.
    int deepest = (pl::JSON_MAX_DEPTH - 6) / 2;
    // With the 200 levels named in the log line below, this is (200 - 6) / 2 = 97 nodes, which use
    // exactly 97 * 2 + 6 = 200 levels. A node type with another number of JSON levels would change
    // this sum.
    KXLayerJson* built =
        KXLayerJson::create(nestedLayout2x(writableFolder(), deepest, "1", "2").c_str());
    ASSERT_NE(built, nullptr);
    EXPECT_NE(built->getSubNode("deepest"), nullptr);

    // 50000 nodes need over 100000 levels. The file must be turned down by the depth check with a
    // log line, and not by running out of stack.
    std::string refused = nestedLayout2x(writableFolder(), 50000, "1", "2");
    pl::LogCapture::start();
    EXPECT_EQ(KXLayerJson::create(refused.c_str()), nullptr);
    EXPECT_TRUE(logged("nested deeper than 200 levels"));
}
