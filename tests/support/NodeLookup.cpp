#include "tests/support/NodeLookup.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace node_lookup {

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
    std::unique_ptr<char, void (*)(void*)> readable(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    return status == 0 && readable ? readable.get() : type.name();
}

std::string kindOf(const pl::Node& node) {
    return kindOf(typeid(node));
}

void fail(const std::string& message) {
    throw NodeLookupFailure(message);
}

} // namespace node_lookup
