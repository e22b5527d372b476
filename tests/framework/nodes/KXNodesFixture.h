#pragma once

#include "tests/support/render/RenderFixture.h"
#include "tests/support/render/ScreenInk.h"

#include <string>

namespace pl {
class Node;
}

// Headless GL for the framework's visible nodes (one design unit per pixel), with the node
// fixtures of tests/fixtures/kxnodes on the search path.
class KXNodesFixture : public RenderFixture {
protected:
    void SetUp() override;

    // Lets the texture cache answer every asynchronous load asked for so far.
    void finishAsyncLoads();
    ScreenInk drawAndCapture();
    // Adds a node to the running scene at `position`, anchored at its lower-left corner.
    void place(pl::Node* node, const pl::Vec2& position);
};
