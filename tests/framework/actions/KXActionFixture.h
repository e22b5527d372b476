#pragma once

#include "platform/engine/Node.h"
#include "platform/engine/Scene.h"
#include "tests/support/PlatformFixture.h"

// The platform set up for running actions on plain nodes of the running scene.
class KXActionFixture : public PlatformFixture {
protected:
    // A new node in the running scene.
    pl::Node* runner() {
        pl::Node* node = pl::Node::create();
        scene()->addChild(node);
        return node;
    }
};
