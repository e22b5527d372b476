/*
 * Checks that one touch reaches scene-graph listeners in front-to-back drawing order when one of
 * them sits in a layer's protected node. Each listener appends its name to the shared list and
 * declines the touch, so the same touch goes on to the next. The list then holds the whole
 * ranking.
 */
#include "framework/nodes/KXLayer.h"
#include "platform/engine/Director.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/Scene.h"
#include "tests/support/PlatformFixture.h"

#include <string>
#include <vector>

namespace {

class ProtectedNodeTouchOrder : public PlatformFixture {
protected:
    // A node in `parent` whose scene-graph listener records `name` and lets the touch go on.
    pl::Node* listeningNode(pl::Node* parent, int z, const std::string& name) {
        pl::Node* node = pl::Node::create();
        parent->addChild(node, z);
        auto* listener = pl::EventListenerTouchOneByOne::create();
        // The name is captured by value because the parameter is gone by the time a touch arrives;
        // the captured fixture must outlive the listener.
        listener->onTouchBegan = [this, name](pl::Touch*, pl::Event*) {
            order.push_back(name);
            return false;
        };
        pl::Director::getInstance().getEventDispatcher()->addEventListenerWithSceneGraphPriority(
            listener, node);
        return node;
    }

    std::vector<std::string> order;
};

} // namespace

TEST_F(ProtectedNodeTouchOrder, NodesInTheProtectedNodeRankWhereTheyAreDrawn) {
    KXLayer* layer = KXLayer::create();
    scene()->addChild(layer);
    listeningNode(layer, -1, "below");
    listeningNode(layer->getProtectedNode(), 0, "protected");
    listeningNode(layer, 1, "above");
    touchDown(0, {10, 10});
    EXPECT_EQ(order, (std::vector<std::string>{"above", "protected", "below"}));
}
