#include "platform/base/ProcessReset.h"

#include <algorithm>
#include <mutex>

namespace pl {

namespace {

struct Hook {
    ProcessReset::Stage stage;
    std::string name;
    std::function<void()> run;
};

struct Registry {
    std::mutex mutex;
    std::vector<Hook> hooks;

    // Sorted by stage, stable so registration order holds within a stage.
    std::vector<Hook> inOrder() {
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<Hook> sorted = hooks;
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const Hook& a, const Hook& b) { return a.stage < b.stage; });
        return sorted;
    }
};

// Made on first use: registrations run during static initialisation, in any order.
Registry& registry() {
    static Registry* instance = new Registry();
    return *instance;
}

} // namespace

bool ProcessReset::add(Stage stage, const std::string& name, std::function<void()> hook) {
    Registry& hooks = registry();
    std::lock_guard<std::mutex> lock(hooks.mutex);
    hooks.hooks.push_back({stage, name, std::move(hook)});
    return true;
}

void ProcessReset::runAll() {
    for (const Hook& hook : registry().inOrder()) {
        hook.run();
    }
}

std::vector<std::string> ProcessReset::names() {
    std::vector<std::string> result;
    for (const Hook& hook : registry().inOrder()) {
        result.push_back(hook.name);
    }
    return result;
}

} // namespace pl
