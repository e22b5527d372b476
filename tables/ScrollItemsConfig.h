#pragma once

#include <array>
#include <string>

// One item of a side menu, found by "<category>_<number>" ("common_dress_1", "p011_stamp_20").
// The same rows serve every language.
struct ScrollItemsConfig {
    std::string key;
    // What a drag out of the menu creates: 0 a sprite of `dragFile`, 1 a skeleton of `dragFile`,
    // any other value the character `modelKey`.
    int nodeKind = 0;
    // Character key for kind 2; when longer than 2 characters also the item's ownership key.
    std::string modelKey;
    // Looped on the created skeleton or character when longer than 2 characters.
    std::string animation;
    std::string skin;
    float scale = 0;
    // Point text such as "{-30, 30}": the dragged node's offset from the finger.
    std::string offset;
    // Image file (kind 0) or skeleton path without extension (kind 1) of the dragged node.
    std::string dragFile;
    // The picture the scene puts in place when the item is used; empty for dress-up pieces.
    std::string pictureFile;
    // 0 free, 3 bought with stars, 4 daily gift, 5 achievement.
    int lockKind = 0;
    // The price in stars for lock kind 3, "0" otherwise.
    std::string lockParam;
    // Score in the dress-up challenge for the themes animal, black, candy and princess.
    std::array<int, 4> themeScores{};

    static void InitData();
};
