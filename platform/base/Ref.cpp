#include "platform/base/Ref.h"

#include "platform/base/AutoreleasePool.h"

#include <cassert>

namespace pl {

Ref::~Ref() = default;

void Ref::retain() {
    ++referenceCount;
}

void Ref::release() {
    assert(referenceCount > 0);
    if (--referenceCount == 0) {
        delete this;
    }
}

Ref* Ref::autorelease() {
    AutoreleasePool::getInstance().addObject(this);
    return this;
}

} // namespace pl
