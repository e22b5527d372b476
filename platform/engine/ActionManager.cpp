/*
 * Keeps running actions grouped by node in a flat list, with indexOf mapping each node to its
 * place. Removal only marks an entry and stops its action; sweep later compacts the lists and
 * drops the references. Sweeping waits until the outermost update has finished, so indices stay
 * valid while steps add or remove actions. The manager holds one reference per entry and one per
 * listed node.
 */
#include "platform/engine/ActionManager.h"

#include "platform/base/Log.h"
#include "platform/engine/Action.h"
#include "platform/engine/Node.h"

#include <algorithm>

namespace pl {

namespace {

// How many targets ahead of the one stepped the next ones are brought into the cache. Nodes
// and actions are separate heap objects, so a frame is mostly waiting for memory otherwise.
constexpr std::size_t PREFETCH_AHEAD = 8;

void prefetchObject(const void* object) {
    __builtin_prefetch(object, 1);
    // Touches the next 64 bytes too, as an object can span more than one cache line; a prefetch
    // past its end does not fault.
    __builtin_prefetch(static_cast<const char*>(object) + 64, 1);
}

} // namespace

void ActionManager::prefetch(const Target& target) {
    prefetchObject(target.node);
    if (!target.actions.empty()) {
        prefetchObject(target.actions.front().action);
    }
}

ActionManager::~ActionManager() {
    removeAllActions();
}

std::size_t ActionManager::find(const Node* node) const {
    auto it = indexOf.find(node);
    return it == indexOf.end() ? NO_TARGET : it->second;
}

void ActionManager::addAction(Action* action, Node* node, bool paused) {
    if (!PL_CHECK(action && node, ACTIONS_TAG, "an action needs a node")) {
        return;
    }
    if (action->scheduled) {
        // One object cannot keep two runs' state; the first run goes on.
        logPrint(LOG_WARN, ACTIONS_TAG, "action %p is already running", static_cast<void*>(action));
        return;
    }
    std::size_t index = find(node);
    if (index == NO_TARGET) {
        // Retained once per listed node, however many actions it has; sweep gives this back when
        // the last entry goes.
        node->retain();
        index = targets.size();
        // The paused argument counts only for a node not yet listed; one already listed keeps its
        // current state.
        targets.push_back(Target{node, {}, paused});
        indexOf.emplace(node, index);
    }
    action->retain();
    action->scheduled = true;
    targets[index].actions.push_back({action});
    // Called last, once the entry is in place, since starting may itself add or remove actions and
    // move the lists.
    action->startWithTarget(node);
}

void ActionManager::finish(Entry& entry) {
    // Makes a second removal harmless, so stop runs once per entry.
    if (entry.removed) {
        return;
    }
    entry.removed = true;
    swept = false;
    entry.action->scheduled = false;
    // Nothing may touch entry after this call: stop can add actions, and a growing vector would
    // leave the reference dangling. The flag is already cleared, so the action could even be run
    // again from here.
    entry.action->stop();
}

template <typename Matches> void ActionManager::finishWhere(std::size_t target, Matches matches) {
    // Fixed up front, so actions added by a stop are not removed in the same pass.
    std::size_t count = targets[target].actions.size();
    for (std::size_t i = 0; i < count; ++i) {
        Entry& entry = targets[target].actions[i];
        if (matches(*entry.action)) {
            finish(entry);
        }
    }
}

void ActionManager::removeAction(Action* action) {
    std::size_t count = targets.size();
    for (std::size_t n = 0; n < count; ++n) {
        finishWhere(n, [action](const Action& a) { return &a == action; });
    }
}

void ActionManager::removeAllActionsFromTarget(Node* node) {
    std::size_t index = find(node);
    if (index != NO_TARGET) {
        finishWhere(index, [](const Action&) { return true; });
    }
}

void ActionManager::removeActionByTag(int tag, Node* node) {
    // Removes every action with the tag on this node, not just the first.
    removeAllActionsByTag(tag, node);
}

void ActionManager::removeAllActionsByTag(int tag, Node* node) {
    std::size_t index = find(node);
    if (index != NO_TARGET) {
        finishWhere(index, [tag](const Action& a) { return a.getTag() == tag; });
    }
}

void ActionManager::removeAllActions() {
    std::size_t count = targets.size();
    for (std::size_t n = 0; n < count; ++n) {
        finishWhere(n, [](const Action&) { return true; });
    }
    // Inside an update the loop still indexes these lists, so the outermost update sweeps instead.
    if (updateDepth == 0) {
        sweep();
    }
}

Action* ActionManager::getActionByTag(int tag, const Node* node) const {
    std::size_t index = find(node);
    if (index == NO_TARGET) {
        return nullptr;
    }
    for (const Entry& entry : targets[index].actions) {
        if (!entry.removed && entry.action->getTag() == tag) {
            return entry.action;
        }
    }
    return nullptr;
}

std::size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* node) const {
    std::size_t index = find(node);
    if (index == NO_TARGET) {
        return 0;
    }
    const std::vector<Entry>& actions = targets[index].actions;
    // Marked entries stay in the list until the sweep and must not be counted.
    return std::count_if(actions.begin(), actions.end(), [](const Entry& e) { return !e.removed; });
}

void ActionManager::pauseTarget(Node* node) {
    std::size_t index = find(node);
    if (index != NO_TARGET) {
        targets[index].paused = true;
    }
}

void ActionManager::resumeTarget(Node* node) {
    std::size_t index = find(node);
    if (index != NO_TARGET) {
        targets[index].paused = false;
    }
}

bool ActionManager::isTargetPaused(const Node* node) const {
    std::size_t index = find(node);
    return index != NO_TARGET && targets[index].paused;
}

void ActionManager::update(float dt) {
    // Steps may run new actions (appended, first stepped next tick) and add targets, so the
    // counts are taken before and entries are indexed afresh after every step.
    ++updateDepth;
    std::size_t targetCount = targets.size();
    for (std::size_t n = 0; n < targetCount; ++n) {
        if (n + PREFETCH_AHEAD < targetCount) {
            prefetch(targets[n + PREFETCH_AHEAD]);
        }
        std::size_t actionCount = targets[n].actions.size();
        // Pause is checked before each action, so a step that pauses its own node holds back that
        // node's remaining actions in this tick.
        for (std::size_t i = 0; i < actionCount && !targets[n].paused; ++i) {
            // A copy, because the step may grow the vector and move its entries. The action itself
            // stays alive, as its reference is dropped only in sweep.
            Entry entry = targets[n].actions[i];
            if (entry.removed) {
                continue;
            }
            entry.action->step(dt);
            Entry& current = targets[n].actions[i];
            // The step may have removed its own action, which has then been stopped already.
            if (!current.removed && entry.action->isDone()) {
                finish(current);
            }
        }
    }
    --updateDepth;
    if (updateDepth == 0) {
        sweep();
    }
}

void ActionManager::sweep() {
    if (swept) {
        return;
    }
    // Set before the releases below, so that removals made by destructors can ask for another
    // sweep.
    swept = true;
    std::vector<Ref*> released;
    std::size_t kept = 0;
    for (Target& target : targets) {
        auto& actions = target.actions;
        for (const Entry& entry : actions) {
            if (entry.removed) {
                released.push_back(entry.action);
            }
        }
        actions.erase(std::remove_if(actions.begin(), actions.end(),
                                     [](const Entry& e) { return e.removed; }),
                      actions.end());
        if (actions.empty()) {
            released.push_back(target.node);
            indexOf.erase(target.node);
            continue;
        }
        // Survivors slide down over emptied targets and their index follows: with A, B, C and B
        // empty, C moves from 2 to 1.
        indexOf[target.node] = kept;
        // Avoids moving a target onto itself, which could empty its action list.
        if (&targets[kept] != &target) {
            targets[kept] = std::move(target);
        }
        ++kept;
    }
    targets.resize(kept);
    // Released last: a destructor may run actions again.
    for (Ref* object : released) {
        object->release();
    }
}

} // namespace pl
