/*
 * Walks node trees for the typed lookups that tests use, and words their failures. The searches
 * recurse from parent to children and stop at the first match, so with duplicate names the
 * earliest in that order wins. The type names are made readable for the failure messages.
 */
#include "tests/support/NodeLookup.h"

#include "platform/engine/Director.h"
#include "platform/engine/Scene.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace node_lookup {

// `root` must not be null, unlike in `findFirst`; `nodeNamed` checks this before calling.
pl::Node* findNamed(pl::Node* root, const std::string& name) {
    if (root->getName() == name) {
        return root;
    }
    for (pl::Node* child : root->getChildren()) {
        if (pl::Node* found = findNamed(child, name)) {
            return found;
        }
    }
    return nullptr;
}

std::string kindOf(const std::type_info& type) {
    int status = 0;
    // The demangler allocates its result with malloc, so the pointer frees it with `std::free`. If
    // it fails, the raw type name is returned.
    std::unique_ptr<char, void (*)(void*)> readable(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    return status == 0 && readable ? readable.get() : type.name();
}

std::string kindOf(const pl::Node& node) {
    // `typeid` on a reference to a polymorphic class gives the actual class of the object, not
    // `pl::Node`.
    return kindOf(typeid(node));
}

void fail(const std::string& message) {
    throw NodeLookupFailure(message);
}

pl::Node* runningContent() {
    pl::Scene* scene = pl::Director::getInstance().getRunningScene();
    // Both the lack of a running scene and a scene without children give null.
    return scene && !scene->getChildren().empty() ? scene->getChildren().front() : nullptr;
}

void eachNode(pl::Node* root, const std::function<void(pl::Node*)>& visit) {
    if (!root) {
        return;
    }
    visit(root);
    for (pl::Node* child : root->getChildren()) {
        eachNode(child, visit);
    }
}

// The root is tested before its children, so a match there ends the search without going deeper.
pl::Node* findFirst(pl::Node* root, const std::function<bool(pl::Node*)>& wanted) {
    if (!root) {
        return nullptr;
    }
    if (wanted(root)) {
        return root;
    }
    for (pl::Node* child : root->getChildren()) {
        if (pl::Node* found = findFirst(child, wanted)) {
            return found;
        }
    }
    return nullptr;
}

} // namespace node_lookup
