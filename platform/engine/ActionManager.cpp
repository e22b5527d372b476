#include "platform/engine/ActionManager.h"

#include "platform/base/Log.h"
#include "platform/engine/Action.h"
#include "platform/engine/Node.h"

#include <algorithm>

namespace pl {

ActionManager::~ActionManager() {
    removeAllActions();
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) {
        return;
    }
    if (action->scheduled) {
        // One object cannot keep two runs' state; the first run goes on.
        logPrint(LOG_WARN, ACTIONS_TAG, "action %p is already running", static_cast<void*>(action));
        return;
    }
    auto it = targets.find(target);
    if (it == targets.end()) {
        target->retain();
        order.push_back(target);
        it = targets.emplace(target, Target{{}, paused}).first;
    }
    action->retain();
    action->scheduled = true;
    it->second.actions.push_back({action});
    action->startWithTarget(target);
}

void ActionManager::finish(Entry& entry) {
    if (entry.removed) {
        return;
    }
    entry.removed = true;
    entry.action->scheduled = false;
    entry.action->stop();
}

void ActionManager::removeAction(Action* action) {
    for (auto& [node, target] : targets) {
        for (Entry& entry : target.actions) {
            if (entry.action == action) {
                finish(entry);
            }
        }
    }
}

void ActionManager::removeAllActionsFromTarget(Node* node) {
    auto it = targets.find(node);
    if (it == targets.end()) {
        return;
    }
    for (Entry& entry : it->second.actions) {
        finish(entry);
    }
}

void ActionManager::removeActionByTag(int tag, Node* node) {
    removeAllActionsByTag(tag, node);
}

void ActionManager::removeAllActionsByTag(int tag, Node* node) {
    auto it = targets.find(node);
    if (it == targets.end()) {
        return;
    }
    for (Entry& entry : it->second.actions) {
        if (entry.action->getTag() == tag) {
            finish(entry);
        }
    }
}

void ActionManager::removeAllActions() {
    for (Node* node : std::vector<Node*>(order)) {
        removeAllActionsFromTarget(node);
    }
    if (!updating) {
        sweep();
    }
}

Action* ActionManager::getActionByTag(int tag, const Node* node) const {
    auto it = targets.find(node);
    if (it == targets.end()) {
        return nullptr;
    }
    for (const Entry& entry : it->second.actions) {
        if (!entry.removed && entry.action->getTag() == tag) {
            return entry.action;
        }
    }
    return nullptr;
}

std::size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* node) const {
    auto it = targets.find(node);
    if (it == targets.end()) {
        return 0;
    }
    return std::count_if(it->second.actions.begin(), it->second.actions.end(),
                         [](const Entry& e) { return !e.removed; });
}

void ActionManager::pauseTarget(Node* node) {
    auto it = targets.find(node);
    if (it != targets.end()) {
        it->second.paused = true;
    }
}

void ActionManager::resumeTarget(Node* node) {
    auto it = targets.find(node);
    if (it != targets.end()) {
        it->second.paused = false;
    }
}

bool ActionManager::isTargetPaused(const Node* node) const {
    auto it = targets.find(node);
    return it != targets.end() && it->second.paused;
}

void ActionManager::update(float dt) {
    // Steps may run new actions (appended, first stepped next tick) and add nodes (which may
    // rehash the map), so entries are looked up again after every step.
    updating = true;
    std::size_t nodeCount = order.size();
    for (std::size_t n = 0; n < nodeCount; ++n) {
        const Node* node = order[n];
        if (targets[node].paused) {
            continue;
        }
        std::size_t actionCount = targets[node].actions.size();
        for (std::size_t i = 0; i < actionCount; ++i) {
            Entry entry = targets[node].actions[i];
            if (entry.removed || targets[node].paused) {
                continue;
            }
            entry.action->retain();
            entry.action->step(dt);
            Entry& current = targets[node].actions[i];
            if (!current.removed && entry.action->isDone()) {
                finish(current);
            }
            entry.action->release();
        }
    }
    updating = false;
    sweep();
}

void ActionManager::sweep() {
    std::vector<Node*> emptied;
    for (Node* node : order) {
        Target& target = targets[node];
        auto& actions = target.actions;
        std::vector<Action*> released;
        actions.erase(std::remove_if(actions.begin(), actions.end(),
                                     [&](const Entry& e) {
                                         if (e.removed) {
                                             released.push_back(e.action);
                                         }
                                         return e.removed;
                                     }),
                      actions.end());
        if (actions.empty()) {
            emptied.push_back(node);
        }
        for (Action* action : released) {
            action->release();
        }
    }
    for (Node* node : emptied) {
        if (targets[node].actions.empty()) {
            targets.erase(node);
            order.erase(std::find(order.begin(), order.end(), node));
            node->release();
        }
    }
}

} // namespace pl
