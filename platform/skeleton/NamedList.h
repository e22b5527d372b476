#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace pl {

// The items of one kind a skeleton file defines, in file order, with their names indexed so
// that readers resolving a name (a parent bone, a slot's bone, a timeline's target) do not
// search. A name given twice finds its first item, as a search in order would. `T` has a
// `getName()` or a `name` member.
template <typename T> class NamedList {
public:
    using Items = std::vector<std::unique_ptr<T>>;

    void push_back(std::unique_ptr<T> item) {
        indexes.emplace(nameOf(*item), int(items.size()));
        items.push_back(std::move(item));
    }

    // Null when no item has that name.
    const T* find(const std::string& name) const {
        int index = indexOf(name);
        return index < 0 ? nullptr : items[size_t(index)].get();
    }
    // The position of the first item of that name; -1 when none has it.
    int indexOf(const std::string& name) const {
        auto found = indexes.find(name);
        return found == indexes.end() ? -1 : found->second;
    }

    size_t size() const { return items.size(); }
    bool empty() const { return items.empty(); }
    const std::unique_ptr<T>& operator[](size_t index) const { return items[index]; }
    const std::unique_ptr<T>& back() const { return items.back(); }
    typename Items::const_iterator begin() const { return items.begin(); }
    typename Items::const_iterator end() const { return items.end(); }

private:
    template <typename U> static auto nameOf(const U& item) -> decltype(item.getName()) {
        return item.getName();
    }
    template <typename U> static auto nameOf(const U& item) -> decltype((item.name)) {
        return item.name;
    }

    Items items;
    std::unordered_map<std::string, int> indexes;
};

} // namespace pl
