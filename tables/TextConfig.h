#pragma once

#include <string>

// One interface text, in Chinese when the language name is "Chinese" and in English otherwise.
// A text of several parts joins them with "|".
struct TextConfig {
    std::string key;
    std::string text;

    static void InitData();
};
