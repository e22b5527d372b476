/*
 * Gives the action tests a node in a running scene and a uniform way to compare its values. The
 * readers turn different properties into lists of floats, so that one comparison function and one
 * table format serve them all.
 */
#pragma once

#include "platform/engine/Node.h"
#include "platform/engine/Scene.h"
#include "tests/support/PlatformFixture.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

// A node in the running scene; frames are 1/60 s unless a test says otherwise.
class ActionsTest : public PlatformFixture {
protected:
    void SetUp() override {
        // The base goes first, because the scene used below comes from it.
        PlatformFixture::SetUp();
        node = pl::Node::create();
        scene()->addChild(node);
    }

    // Not owned here: the scene holds it. A test that removes it from the scene has to retain it
    // first.
    pl::Node* node = nullptr;
};

// Readers of the node values the actions change.
using Reader = std::function<std::vector<float>(const pl::Node&)>;

inline std::vector<float> positionOf(const pl::Node& n) {
    return {n.getPositionX(), n.getPositionY()};
}
inline std::vector<float> scaleOf(const pl::Node& n) {
    return {n.getScaleX(), n.getScaleY()};
}
// Reads the two parts separately, as they can differ; a plain rotation by 90 gives {90, 90}.
inline std::vector<float> rotationOf(const pl::Node& n) {
    return {n.getRotationSkewX(), n.getRotationSkewY()};
}
inline std::vector<float> skewOf(const pl::Node& n) {
    return {n.getSkewX(), n.getSkewY()};
}
inline std::vector<float> opacityOf(const pl::Node& n) {
    return {float(n.getOpacity())};
}
inline std::vector<float> colorOf(const pl::Node& n) {
    return {float(n.getColor().r), float(n.getColor().g), float(n.getColor().b)};
}
inline std::vector<float> visibilityOf(const pl::Node& n) {
    return {n.isVisible() ? 1.0f : 0.0f};
}

inline void expectValues(const std::vector<float>& actual, const std::vector<float>& expected,
                         float tolerance, const std::string& where) {
    // Leaves only this helper, not the calling test, and keeps the loop from reading past the
    // shorter list.
    ASSERT_EQ(actual.size(), expected.size()) << where;
    for (std::size_t i = 0; i < actual.size(); ++i) {
        EXPECT_NEAR(actual[i], expected[i], tolerance) << where << ", value " << i;
    }
}
