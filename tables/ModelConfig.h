#pragma once

#include <string>

// One character of the game: the mascot, the guests, the guest princess and the pets. Its key is
// also the `modelKey` of the character items of the scroll item table. One block of rows.
struct ModelConfig {
    std::string key;
    bool isAnimal = false;
    // Name-card picture beside a guest's words in the opening dialogue; empty for the pets.
    std::string portraitFile;
    // Skeleton path without extension (".json" and ".atlas" are appended).
    std::string skeletonFile;
    std::string skin;
    std::string idleAnimation;
    // Played looped at creation when longer than 2 characters.
    std::string startAnimation;
    // Point texts; a negative x scale mirrors the idea bubble.
    std::string bubbleScale;
    std::string bubblePosition;
    // Seconds the idea bubble stays open, truncated to whole seconds; 100 or more keeps it open.
    float bubbleShowTime = 0;
    // Seconds between two openings of the idea bubble.
    float bubblePause = 0;
    // "#"-lists: played at random while idle, and in turn when tapped.
    std::string autoAnimations;
    std::string clickAnimations;
    // "x,y,width,height"; the character's size is width by height.
    std::string sizeRect;

    static void InitData();
};
