#pragma once

#include <cstddef>
#include <memory>
#include <unordered_map>
#include <vector>

namespace pl {

class Action;
class Node;

// Runs every node's actions, once per tick, in the order they were run. Holds a reference on
// each running action and on each node that has actions. A node's actions are paused while it is
// out of the running scene. Actions run from inside another action's step start at once and are
// first stepped on the next tick. An action object runs on one target at a time; running it
// again while it runs is refused. Stopping by tag stops every action with that tag.
class ActionManager {
public:
    ActionManager() = default;
    ~ActionManager();
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;

    void addAction(Action* action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeAllActionsFromTarget(Node* target);
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsByTag(int tag, Node* target);
    void removeAllActions();
    Action* getActionByTag(int tag, const Node* target) const;
    std::size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    bool isTargetPaused(const Node* target) const;

    void update(float dt);

private:
    struct Entry {
        Action* action;
        bool removed = false;
    };
    struct Target {
        Node* node;
        std::vector<Entry> actions;
        bool paused = false;
    };
    Target* find(const Node* node) const;
    void finish(Entry& entry);
    void sweep();

    // Each target is kept at a fixed address, so a step that adds targets leaves the others'
    // pointers valid.
    std::unordered_map<const Node*, std::unique_ptr<Target>> targets;
    // Targets in the order they first got an action, so ticks are reproducible.
    std::vector<Target*> order;
    // Set during `update`, whose loop must not see entries swept away under it.
    bool updating = false;
    // Some entry was stopped since the last sweep.
    bool swept = true;
};

} // namespace pl
