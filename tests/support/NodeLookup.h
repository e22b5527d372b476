#pragma once

#include "platform/engine/Node.h"

#include <functional>
#include <stdexcept>
#include <string>
#include <typeinfo>

// Typed lookups of named nodes for tests. Each answers the node as a T and never null: a missing
// node, or one of another kind, fails the test with the name and the kinds. The failure is thrown,
// so it ends the test as a fatal assertion does, from any depth of helper (GoogleTest reports
// the exception's text as the failure).
//
//     auto* play = nodeNamed<KXButton>(scene, "play");          // under a node, at any depth
//     auto* title = layoutNode<pl::Label>(*layout, "title");    // a layout's name table
//     auto* bar = nodeAs<StarBar>(runner.findNode("bar"), "bar"); // a node found another way
class NodeLookupFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace node_lookup {
// The first node of the name under `root` (root included), depth first in child order; null
// when there is none.
pl::Node* findNamed(pl::Node* root, const std::string& name);
// A readable class name of the node's dynamic type, or of the type.
std::string kindOf(const pl::Node& node);
std::string kindOf(const std::type_info& type);
[[noreturn]] void fail(const std::string& message);

// The running scene's first child (the scene base or layer the game shows), or null.
pl::Node* runningContent();
// Calls `visit` on `root` and every node under it, depth first in child order; nothing without
// a root.
void eachNode(pl::Node* root, const std::function<void(pl::Node*)>& visit);
// The first node under `root` (root included), depth first in child order, that is `wanted`;
// null when there is none or no root.
pl::Node* findFirst(pl::Node* root, const std::function<bool(pl::Node*)>& wanted);
template <class T> T* findFirstOf(pl::Node* root) {
    return static_cast<T*>(
        findFirst(root, [](pl::Node* node) { return dynamic_cast<T*>(node) != nullptr; }));
}
} // namespace node_lookup

template <class T = pl::Node> T* nodeAs(pl::Node* node, const std::string& name) {
    if (!node) {
        node_lookup::fail("no node named \"" + name + "\"");
    }
    T* typed = dynamic_cast<T*>(node);
    if (!typed) {
        node_lookup::fail("the node \"" + name + "\" is a " + node_lookup::kindOf(*node) +
                          ", not a " + node_lookup::kindOf(typeid(T)));
    }
    return typed;
}

template <class T = pl::Node> T* nodeNamed(pl::Node* root, const std::string& name) {
    if (!root) {
        node_lookup::fail("no tree to look for \"" + name + "\" in");
    }
    pl::Node* found = node_lookup::findNamed(root, name);
    if (!found) {
        node_lookup::fail("no node named \"" + name + "\" under " + node_lookup::kindOf(*root) +
                          " \"" + root->getName() + "\"");
    }
    return nodeAs<T>(found, name);
}

// Any layout with the framework's name table (`getSubNode`, `getJsonFileName`).
template <class T = pl::Node, class Layout>
T* layoutNode(const Layout& layout, const std::string& name) {
    pl::Node* found = layout.getSubNode(name.c_str());
    if (!found) {
        node_lookup::fail("the layout " + layout.getJsonFileName() + " names no node \"" + name +
                          "\"");
    }
    return nodeAs<T>(found, name);
}
