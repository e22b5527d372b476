#pragma once

#include <atomic>
#include <type_traits>
#include <utility>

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

// The two-phase making of engine objects behind every `create`: a new object, its `init` (or the
// given init member) with the arguments, then on success the creator's reference handed to the
// release pool; on failure the object is deleted and the answer is null. A class whose
// constructor or init is not public makes `Creation` a friend.
class Creation {
public:
    template <typename T, typename... Args> static T* make(Args&&... args) {
        T* object = new T();
        return finish(object, object->init(std::forward<Args>(args)...));
    }
    template <typename T, typename Class, typename... Params, typename... Args>
    static T* makeWith(bool (Class::*init)(Params...), Args&&... args) {
        static_assert(std::is_base_of_v<Class, T>, "the init member must be one of T's");
        T* object = new T();
        return finish(object, (object->*init)(std::forward<Args>(args)...));
    }

private:
    template <typename T> static T* finish(T* object, bool ok) {
        if (!ok) {
            delete object;
            return nullptr;
        }
        object->autorelease();
        return object;
    }
};

// `pl::create<Node>()` calls `init()`; `pl::create<Label>(text, size)` calls `init(text, size)`.
template <typename T, typename... Args> T* create(Args&&... args) {
    return Creation::make<T>(std::forward<Args>(args)...);
}

// `pl::create<Sprite>(&Sprite::initWithFile, file)`: the init member named first.
template <typename T, typename Class, typename... Params, typename... Args>
T* create(bool (Class::*init)(Params...), Args&&... args) {
    return Creation::makeWith<T>(init, std::forward<Args>(args)...);
}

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
