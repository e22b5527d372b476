#pragma once

#include <vector>

namespace pl {

class Ref;

// Holds one reference of each object handed to it and drops them all in `clear`, which the
// director calls after every frame. Objects added while clearing wait for the next clear.
class AutoreleasePool {
public:
    static AutoreleasePool& getInstance();

    void addObject(Ref* object);
    void clear();
    bool contains(const Ref* object) const;
    std::size_t size() const { return objects.size(); }

private:
    std::vector<Ref*> objects;
};

} // namespace pl
