/*
 * Looks nodes up by walking the trees under pl::Node::runningRoots(). A path is split into names
 * once, and each candidate node is tested against them from the last name upwards. findShown tests
 * the drawn nodes from the end of the draw list, while findAny goes depth first through the whole
 * trees. Both give null when nothing matches.
 */
#include "host/runner/NodeSearch.h"

#include "platform/engine/Node.h"

#include <algorithm>
#include <set>

namespace {

std::vector<std::string> splitPath(const std::string& path) {
    std::vector<std::string> names;
    std::size_t start = 0;
    // The <= allows one more round when start equals the size, so an empty path or a trailing
    // slash still yields a name. For "map/room_3" the slash is at 3, start becomes 4, the second
    // end is 10, and start 11 ends the loop.
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) {
            end = path.size();
        }
        names.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return names;
}

// The node carries the last name and its ancestors the others, in order upwards.
bool matches(const pl::Node* node, const std::vector<std::string>& names) {
    if (names.empty() || node->getName() != names.back()) {
        return false;
    }
    auto wanted = names.rbegin() + 1;
    // Taking the nearest ancestor for each wanted name is enough, because that leaves the most
    // ancestors for the names still to come.
    for (const pl::Node* up = node->getParent(); up && wanted != names.rend();
         up = up->getParent()) {
        if (up->getName() == *wanted) {
            ++wanted;
        }
    }
    return wanted == names.rend();
}

std::vector<const pl::Node*> shownInDrawOrder() {
    std::vector<const pl::Node*> drawn;
    for (const pl::Node* root : pl::Node::runningRoots()) {
        root->collectInDrawOrder(drawn);
    }
    return drawn;
}

const pl::Node* findInTree(const pl::Node* node, const std::vector<std::string>& names) {
    // The node is tested before its children, so a parent wins over a match below it.
    if (matches(node, names)) {
        return node;
    }
    for (const pl::Node* child : node->getChildren()) {
        if (const pl::Node* found = findInTree(child, names)) {
            return found;
        }
    }
    return nullptr;
}

} // namespace

pl::Node* NodeSearch::findShown(const std::string& path) {
    std::vector<std::string> names = splitPath(path);
    std::vector<const pl::Node*> drawn = shownInDrawOrder();
    auto found = std::find_if(drawn.rbegin(), drawn.rend(),
                              [&](const pl::Node* node) { return matches(node, names); });
    return found == drawn.rend() ? nullptr : const_cast<pl::Node*>(*found);
}

pl::Node* NodeSearch::findAny(const std::string& path) {
    std::vector<std::string> names = splitPath(path);
    for (const pl::Node* root : pl::Node::runningRoots()) {
        if (const pl::Node* found = findInTree(root, names)) {
            return const_cast<pl::Node*>(found);
        }
    }
    return nullptr;
}

pl::Vec2 NodeSearch::centreOf(const pl::Node* node) {
    const pl::Size& size = node->getContentSize();
    return node->convertToWorldSpace(pl::Vec2(size.width / 2, size.height / 2));
}

std::vector<std::string> NodeSearch::shownNames() {
    std::vector<std::string> names;
    std::set<std::string> seen;
    for (const pl::Node* node : shownInDrawOrder()) {
        if (!node->getName().empty() && seen.insert(node->getName()).second) {
            names.push_back(node->getName());
        }
    }
    return names;
}
