#pragma once

#include "platform/base/Geometry.h"

#include <string>
#include <vector>

namespace pl {
class Node;
}

// Finds nodes of the running scene by name, as a person sees them.
//
// A path is a node name, or names joined by "/", each below the one before at any depth:
// "map/room_3" is a node named "room_3" inside one named "map". A shown node is visible with
// all its ancestors; among several shown matches the front-most (the one drawn last) wins.
class NodeSearch {
public:
    NodeSearch() = delete;

    static pl::Node* findShown(const std::string& path);
    // Shown or not; the first match in tree order.
    static pl::Node* findAny(const std::string& path);
    // The centre of the node's content rectangle, in world (design) coordinates.
    static pl::Vec2 centreOf(const pl::Node* node);
    // The names of the shown nodes in drawing order, without repeats; for messages.
    static std::vector<std::string> shownNames();
};
