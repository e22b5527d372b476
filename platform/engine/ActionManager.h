#pragma once

#include <cstddef>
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
    static constexpr std::size_t NO_TARGET = std::size_t(-1);
    std::size_t find(const Node* node) const;
    // Stops the target's entries that `matches` picks. Stops may run actions (even on new
    // targets), so entries are reached by index, never through a kept reference.
    template <typename Matches> void finishWhere(std::size_t target, Matches matches);
    static void prefetch(const Target& target);
    void finish(Entry& entry);
    void sweep();

    // Targets in the order they first got an action, so ticks are reproducible; steps that add
    // targets append, so indices stay valid until the next sweep.
    std::vector<Target> targets;
    std::unordered_map<const Node*, std::size_t> indexOf;
    // How many `update` calls are running. Entries are swept only after the outermost one, so
    // the manager's reference keeps every action alive through its own step.
    int updateDepth = 0;
    // Some entry was stopped since the last sweep.
    bool swept = true;
};

} // namespace pl
