#pragma once

#include <string>

// One app setting, keyed "Google:" and the setting name ("Google:THIS_APP_ID"): the app's id,
// its store links, the ad unit ids, the maker's pages, the sharing id and the feedback and
// share e-mail templates. The "Chinese" block holds the edition's own store and Chinese texts,
// the other block the international store and English texts.
struct CommonTemplate {
    std::string key;
    std::string value;

    static void InitData();
};
