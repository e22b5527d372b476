#pragma once

#include <cstddef>
#include <type_traits>
#include <utility>

namespace pl {

// Holds one reference of a reference-counted object: retains what it is given, releases it when
// it lets go (reassigned, reset or destroyed). A member of this type holds; a plain pointer
// points. Moves hand the reference over without touching the count. Reads as the raw pointer,
// so it compares with pointers and passes where one is taken. The count is not logical state,
// so a pointer to const can hold too. T must be complete where the pointer is released.
template <typename T> class RefPtr {
public:
    RefPtr() = default;
    RefPtr(std::nullptr_t) {}
    RefPtr(T* object) : object(object) { retain(); }
    RefPtr(const RefPtr& other) : object(other.object) { retain(); }
    RefPtr(RefPtr&& other) noexcept : object(other.object) { other.object = nullptr; }
    template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    RefPtr(const RefPtr<U>& other) : RefPtr(other.get()) {}
    ~RefPtr() { releaseHeld(); }

    RefPtr& operator=(T* next) {
        // Retained before the old one goes, so assigning the held object (or one it alone
        // keeps alive) is safe.
        RefPtr kept(next);
        swap(kept);
        return *this;
    }
    RefPtr& operator=(const RefPtr& other) { return *this = other.object; }
    RefPtr& operator=(RefPtr&& other) noexcept {
        RefPtr taken(std::move(other));
        swap(taken);
        return *this;
    }
    RefPtr& operator=(std::nullptr_t) {
        reset();
        return *this;
    }

    void reset() {
        T* held = object;
        object = nullptr;
        if (held) {
            mutableOf(held)->release();
        }
    }
    void swap(RefPtr& other) noexcept { std::swap(object, other.object); }

    T* get() const { return object; }
    operator T*() const { return object; }
    T* operator->() const { return object; }
    T& operator*() const { return *object; }

private:
    static auto* mutableOf(T* held) { return const_cast<std::remove_const_t<T>*>(held); }
    void retain() {
        if (object) {
            mutableOf(object)->retain();
        }
    }
    void releaseHeld() {
        if (object) {
            mutableOf(object)->release();
        }
    }

    T* object = nullptr;
};

} // namespace pl
