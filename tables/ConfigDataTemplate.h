#pragma once

#include "tables/ConfigLanguageSetting.h"

#include "platform/base/ProcessReset.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// The language name for which the language-dependent tables build their Chinese block; every
// other name builds their other block.
inline bool isChineseLanguageName(const std::string& name) {
    return name == "Chinese";
}

// A compiled-in table of rows of type T, keyed by the row's `key` field. The rows are built by
// T::InitData() on first use and built again on the first use after the language name changes.
// A row pointer stays valid until that rebuild or `Release`; readers copy what they keep. All
// members are static; engine thread only, no lock.
template <class T> class ConfigDataTemplate {
public:
    // Ordered by byte-wise key comparison; owns the rows.
    inline static std::map<std::string, std::unique_ptr<T>> mapdata;
    // Result buffer of `Lis`, refilled by every call; does not own the rows.
    inline static std::vector<T*> arr;
    inline static bool isInstance = false;
    // "None" is no language name, so the first use always loads.
    inline static std::string lastLoadLanguage = "None";

    ConfigDataTemplate() = delete;

    // The row of the key, or null when the table has none; a missing key changes nothing.
    static T* Tem(std::string key) {
        T::InitData();
        auto found = mapdata.find(key);
        return found == mapdata.end() ? nullptr : found->second.get();
    }

    // The rows of the group named by the prefix ("Common" or "Common:"), in key order: every row
    // whose key followed by ":" begins with the prefix followed by ":".
    static std::vector<T*>& Lis(std::string prefix) {
        T::InitData();
        arr.clear();
        if (prefix.empty() || prefix.back() != ':') {
            prefix += ':';
        }
        for (auto& [key, row] : mapdata) {
            if ((key + ':').compare(0, prefix.size(), prefix) == 0) {
                arr.push_back(row.get());
            }
        }
        return arr;
    }

    // Destroys every row; the table keeps the language it was loaded for.
    static void Release() {
        mapdata.clear();
        arr.clear();
    }

    // The loading steps every T::InitData() shares: unless the table is loaded for the current
    // language name, destroys the old rows, records the name, and calls build(name), which
    // enters the new rows with `enter`.
    template <class Build> static void load(Build build) {
        static const bool registered =
            pl::ProcessReset::add(pl::ProcessReset::SERVICES, "table", [] {
                Release();
                isInstance = false;
                lastLoadLanguage = "None";
            });
        (void)registered;
        std::string name = ConfigLanguageSetting::instance()->getCurLanguageName();
        if (name != lastLoadLanguage) {
            isInstance = false;
        }
        if (isInstance) {
            return;
        }
        Release();
        lastLoadLanguage = name;
        isInstance = true;
        build(name);
    }

    // Enters a row under its key; when the key is present already the first row stays.
    static void enter(T row) {
        if (mapdata.count(row.key) != 0) {
            return;
        }
        std::string key = row.key;
        mapdata.emplace(std::move(key), std::make_unique<T>(std::move(row)));
    }
};
