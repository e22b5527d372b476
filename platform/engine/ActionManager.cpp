#include "platform/engine/ActionManager.h"

#include "platform/base/Log.h"
#include "platform/engine/Action.h"
#include "platform/engine/Node.h"

#include <algorithm>

namespace pl {

ActionManager::~ActionManager() {
    removeAllActions();
}

ActionManager::Target* ActionManager::find(const Node* node) const {
    auto it = targets.find(node);
    return it == targets.end() ? nullptr : it->second.get();
}

void ActionManager::addAction(Action* action, Node* node, bool paused) {
    if (!action || !node) {
        return;
    }
    if (action->scheduled) {
        // One object cannot keep two runs' state; the first run goes on.
        logPrint(LOG_WARN, ACTIONS_TAG, "action %p is already running", static_cast<void*>(action));
        return;
    }
    Target* target = find(node);
    if (!target) {
        node->retain();
        auto owned = std::make_unique<Target>(Target{node, {}, paused});
        target = owned.get();
        targets.emplace(node, std::move(owned));
        order.push_back(target);
    }
    action->retain();
    action->scheduled = true;
    target->actions.push_back({action});
    action->startWithTarget(node);
}

void ActionManager::finish(Entry& entry) {
    if (entry.removed) {
        return;
    }
    entry.removed = true;
    swept = false;
    entry.action->scheduled = false;
    entry.action->stop();
}

void ActionManager::removeAction(Action* action) {
    for (Target* target : order) {
        for (Entry& entry : target->actions) {
            if (entry.action == action) {
                finish(entry);
            }
        }
    }
}

void ActionManager::removeAllActionsFromTarget(Node* node) {
    if (Target* target = find(node)) {
        for (Entry& entry : target->actions) {
            finish(entry);
        }
    }
}

void ActionManager::removeActionByTag(int tag, Node* node) {
    removeAllActionsByTag(tag, node);
}

void ActionManager::removeAllActionsByTag(int tag, Node* node) {
    if (Target* target = find(node)) {
        for (Entry& entry : target->actions) {
            if (entry.action->getTag() == tag) {
                finish(entry);
            }
        }
    }
}

void ActionManager::removeAllActions() {
    for (Target* target : std::vector<Target*>(order)) {
        removeAllActionsFromTarget(target->node);
    }
    if (!updating) {
        sweep();
    }
}

Action* ActionManager::getActionByTag(int tag, const Node* node) const {
    if (Target* target = find(node)) {
        for (const Entry& entry : target->actions) {
            if (!entry.removed && entry.action->getTag() == tag) {
                return entry.action;
            }
        }
    }
    return nullptr;
}

std::size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* node) const {
    Target* target = find(node);
    if (!target) {
        return 0;
    }
    return std::count_if(target->actions.begin(), target->actions.end(),
                         [](const Entry& e) { return !e.removed; });
}

void ActionManager::pauseTarget(Node* node) {
    if (Target* target = find(node)) {
        target->paused = true;
    }
}

void ActionManager::resumeTarget(Node* node) {
    if (Target* target = find(node)) {
        target->paused = false;
    }
}

bool ActionManager::isTargetPaused(const Node* node) const {
    Target* target = find(node);
    return target && target->paused;
}

void ActionManager::update(float dt) {
    // Steps may run new actions (appended, first stepped next tick) and add targets, so the
    // counts are taken before and entries are looked up again after every step.
    updating = true;
    std::size_t targetCount = order.size();
    for (std::size_t n = 0; n < targetCount; ++n) {
        Target* target = order[n];
        std::size_t actionCount = target->actions.size();
        for (std::size_t i = 0; i < actionCount && !target->paused; ++i) {
            Entry entry = target->actions[i];
            if (entry.removed) {
                continue;
            }
            entry.action->retain();
            entry.action->step(dt);
            Entry& current = target->actions[i];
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
    if (swept) {
        return;
    }
    swept = true;
    std::vector<Ref*> released;
    std::vector<Target*> kept;
    for (Target* target : order) {
        auto& actions = target->actions;
        for (const Entry& entry : actions) {
            if (entry.removed) {
                released.push_back(entry.action);
            }
        }
        actions.erase(std::remove_if(actions.begin(), actions.end(),
                                     [](const Entry& e) { return e.removed; }),
                      actions.end());
        if (actions.empty()) {
            released.push_back(target->node);
            targets.erase(target->node);
        } else {
            kept.push_back(target);
        }
    }
    order = std::move(kept);
    // Released last: a destructor may run actions again.
    for (Ref* object : released) {
        object->release();
    }
}

} // namespace pl
