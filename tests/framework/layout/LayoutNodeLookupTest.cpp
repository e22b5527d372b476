/*
 * Checks that layoutNode gives back the same node as getSubNode for a name the layout holds, and
 * otherwise throws a NodeLookupFailure whose text names the layout file and the missing node.
 */
#include "framework/nodes/KXSprite.h"
#include "tests/framework/layout/KXLayoutFixture.h"
#include "tests/support/NodeLookup.h"

namespace {

using LayoutNodeLookup = KXLayoutFixture;

TEST_F(LayoutNodeLookup, NamesOfTheTableComeBackAsTheirKindOrFailTheTest) {
    KXLayerJson* layout = KXLayerJson::create("n2.json");
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layoutNode<KXSprite>(*layout, "s"), layout->getSubNode("s"));
    try {
        layoutNode(*layout, "nowhere");
        ADD_FAILURE() << "a missing name must fail";
    } catch (const NodeLookupFailure& failure) {
        EXPECT_STREQ(failure.what(), "the layout n2.json names no node \"nowhere\"");
    }
}

} // namespace
