#pragma once

#include <atomic>

namespace pl {

// Base of every engine object whose lifetime is shared. A new object holds one reference owned
// by its creator; `autorelease` hands that reference to the release pool, which drops it after
// the current frame. Engine thread only, except where a class says otherwise; the count itself is
// atomic, since the layout preloader's workers retain cached textures and skeleton data.
class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref();

    void retain();
    // Drops one reference; the object is deleted when the last one goes.
    void release();
    Ref* autorelease();
    unsigned int getReferenceCount() const { return referenceCount.load(); }

protected:
    Ref() = default;

private:
    std::atomic<unsigned int> referenceCount{1};
};

// Retains `next`, releases `current` and stores `next` in it: the usual way to keep a member.
template <typename T> void retainAssign(T*& current, T* next) {
    if (next) {
        next->retain();
    }
    if (current) {
        current->release();
    }
    current = next;
}

template <typename T> void releaseAndClear(T*& current) {
    if (current) {
        current->release();
        current = nullptr;
    }
}

} // namespace pl
