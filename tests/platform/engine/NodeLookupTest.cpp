/*
 * Checks the test helper that finds nodes in a scene tree and throws a NodeLookupFailure when it
 * cannot hand back the node asked for. The tests build small trees under the fixture's scene, and
 * failureOf turns a throw into text so that the exact message can be compared.
 */
#include "tests/support/NodeLookup.h"

#include "platform/engine/Scene.h"
#include "tests/support/PlatformFixture.h"

#include <string>

namespace {

using NodeLookup = PlatformFixture;

// The failure's text, or empty when the lookup did not fail.
template <class Lookup> std::string failureOf(Lookup lookup) {
    // An exception of another type passes through and fails the test, so it cannot be mistaken for
    // a lookup failure.
    try {
        lookup();
    } catch (const NodeLookupFailure& failure) {
        return failure.what();
    }
    return "";
}

TEST_F(NodeLookup, FindsANamedNodeAtAnyDepthAsItsKind) {
    pl::Node* holder = pl::Node::create();
    pl::Scene* inner = pl::Scene::create();
    inner->setName("inner");
    holder->addChild(inner);
    scene()->addChild(holder);
    EXPECT_EQ(nodeNamed<pl::Scene>(scene(), "inner"), inner);
    EXPECT_EQ(nodeNamed(scene(), "inner"), inner);
    EXPECT_EQ(nodeAs<pl::Scene>(inner, "inner"), inner);
}

TEST_F(NodeLookup, AMissingNodeFailsWithItsName) {
    scene()->setName("root");
    EXPECT_EQ(failureOf([this] { nodeNamed(scene(), "play"); }),
              "no node named \"play\" under pl::Scene \"root\"");
    // Given a null node there is no tree to describe, so the message stops after the name.
    EXPECT_EQ(failureOf([] { nodeAs(nullptr, "play"); }), "no node named \"play\"");
    EXPECT_EQ(failureOf([] { nodeNamed(nullptr, "play"); }), "no tree to look for \"play\" in");
}

TEST_F(NodeLookup, ANodeOfAnotherKindFailsWithBothKinds) {
    pl::Node* plain = pl::Node::create();
    plain->setName("title");
    scene()->addChild(plain);
    EXPECT_EQ(failureOf([this] { nodeNamed<pl::Scene>(scene(), "title"); }),
              "the node \"title\" is a pl::Node, not a pl::Scene");
}

} // namespace
