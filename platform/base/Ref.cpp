/*
 * Atomic reference counting, with the deferred release handed to the pool.
 */
#include "platform/base/Ref.h"

#include "platform/base/AutoreleasePool.h"

#include <cassert>

namespace pl {

Ref::~Ref() = default;

void Ref::retain() {
    ++referenceCount;
}

void Ref::release() {
    // The value before the subtraction picks the one caller that deletes, even when threads
    // release together.
    unsigned int before = referenceCount.fetch_sub(1, std::memory_order_acq_rel);
    assert(before > 0);
    if (before == 1) {
        delete this;
    }
}

Ref* Ref::autorelease() {
    AutoreleasePool::getInstance().addObject(this);
    return this;
}

} // namespace pl
