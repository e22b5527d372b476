#pragma once

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

// An ordered list of engine objects (pl::Ref subclasses) that holds one reference on each: taken
// when the object goes in, given back when the list is cleared or destroyed. A copy takes its
// own references. Engine thread only, like the objects it holds.
template <typename T> class KXRefList {
public:
    KXRefList() = default;
    KXRefList(const KXRefList& other) : items(other.items) {
        for (T* item : items) {
            item->retain();
        }
    }
    KXRefList(KXRefList&& other) noexcept : items(std::move(other.items)) { other.items.clear(); }
    KXRefList& operator=(KXRefList other) noexcept {
        std::swap(items, other.items);
        return *this;
    }
    ~KXRefList() { clear(); }

    // A null object is not added.
    void pushBack(T* item) {
        if (item) {
            item->retain();
            items.push_back(item);
        }
    }
    // At `index`, or at the end beyond it; a null object is not added.
    void insert(std::size_t index, T* item) {
        if (item) {
            item->retain();
            items.insert(items.begin() + std::ptrdiff_t(std::min(index, items.size())), item);
        }
    }
    // Nothing happens outside the list.
    void erase(std::size_t index) {
        if (index < items.size()) {
            T* item = items[index];
            items.erase(items.begin() + std::ptrdiff_t(index));
            item->release();
        }
    }
    void clear() {
        std::vector<T*> released;
        std::swap(released, items);
        for (T* item : released) {
            item->release();
        }
    }

    std::size_t size() const { return items.size(); }
    bool empty() const { return items.empty(); }
    // Null outside the list.
    T* at(std::size_t index) const { return index < items.size() ? items[index] : nullptr; }
    // The objects in order (to build a sequence, say); the list keeps its references.
    const std::vector<T*>& get() const { return items; }
    typename std::vector<T*>::const_iterator begin() const { return items.begin(); }
    typename std::vector<T*>::const_iterator end() const { return items.end(); }

private:
    std::vector<T*> items;
};
