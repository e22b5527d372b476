#pragma once

#include "platform/engine/Action.h"

namespace pl {
class Node;
}

// Instant actions that show or hide a node of their own, not their target, so a sequence run on
// one node can switch another. The node is retained until the action is destroyed, so it stays
// valid however long the sequence holding the action outlives the scene.
class KXActionVisibility : public pl::ActionInstant {
public:
    ~KXActionVisibility() override;

    void update(float t) override;
    pl::Node* getNode() const { return node; }

protected:
    KXActionVisibility(pl::Node* node, bool visible);
    // In the release pool, or null and a log line without a node.
    template <typename T> static T* createFor(pl::Node* node);

private:
    pl::Node* node;
    bool visible;
};

// Makes its node visible when it runs.
class KXActionShow : public KXActionVisibility {
public:
    static KXActionShow* create(pl::Node* node);

private:
    explicit KXActionShow(pl::Node* node) : KXActionVisibility(node, true) {}
    friend class KXActionVisibility;
};

// Makes its node invisible when it runs.
class KXActionHide : public KXActionVisibility {
public:
    static KXActionHide* create(pl::Node* node);

private:
    explicit KXActionHide(pl::Node* node) : KXActionVisibility(node, false) {}
    friend class KXActionVisibility;
};
